// Percent-encoding (https://url.spec.whatwg.org/#percent-encoded-bytes).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace zorvane::url {

// https://url.spec.whatwg.org/#c0-control-percent-encode-set and the sets built on it.
enum class EncodeSet {
  C0Control,
  Fragment,
  Query,
  SpecialQuery,
  Path,
  Userinfo,
  Component,
  FormUrlencoded
};

namespace detail {

// The ASCII members of a percent-encode set, one flag per code point (every set holds all
// code points above U+007E as well).
using AsciiSet = std::array<bool, 128>;

// `base` with the code points in `extra` added.
constexpr AsciiSet with(AsciiSet base, std::string_view extra) {
  for (char c : extra) base[static_cast<unsigned char>(c)] = true;
  return base;
}

// https://url.spec.whatwg.org/#c0-control-percent-encode-set: the C0 controls and all code
// points greater than U+007E (~).
constexpr AsciiSet kC0ControlSet = [] {
  AsciiSet set{};
  for (std::size_t c = 0; c <= 0x1F; ++c) set[c] = true;
  set[0x7F] = true;
  return set;
}();
// https://url.spec.whatwg.org/#fragment-percent-encode-set
constexpr AsciiSet kFragmentSet = with(kC0ControlSet, " \"<>`");
// https://url.spec.whatwg.org/#query-percent-encode-set
constexpr AsciiSet kQuerySet = with(kC0ControlSet, " \"#<>");
// https://url.spec.whatwg.org/#special-query-percent-encode-set
constexpr AsciiSet kSpecialQuerySet = with(kQuerySet, "'");
// https://url.spec.whatwg.org/#path-percent-encode-set
constexpr AsciiSet kPathSet = with(kQuerySet, "?^`{}");
// https://url.spec.whatwg.org/#userinfo-percent-encode-set
constexpr AsciiSet kUserinfoSet = with(kPathSet, "/:;=@[\\]^|");
// https://url.spec.whatwg.org/#component-percent-encode-set
constexpr AsciiSet kComponentSet = with(kUserinfoSet, "$%&+,");
// https://url.spec.whatwg.org/#application-x-www-form-urlencoded-percent-encode-set
constexpr AsciiSet kFormUrlencodedSet = with(kComponentSet, "!'()~");

// Indexed by EncodeSet.
constexpr std::array<AsciiSet, 8> kEncodeSets = {kC0ControlSet,    kFragmentSet,      kQuerySet,
                                                 kSpecialQuerySet, kPathSet,          kUserinfoSet,
                                                 kComponentSet,    kFormUrlencodedSet};

// The UTF-8 bytes of c (>= U+0080), each percent-encoded, appended to `out`.
void append_percent_encoded_utf8(std::string& out, char32_t c);

}  // namespace detail

// Whether the code point `c` is in `set`.
inline bool in_encode_set(char32_t c, EncodeSet set) {
  return c > 0x7E || detail::kEncodeSets[static_cast<std::size_t>(set)][c];
}

// https://url.spec.whatwg.org/#utf-8-percent-encode: appends code point c to `out`, encoded
// if it is in `set`.
void append_percent_encoded_byte(std::string& out, unsigned char byte);
inline void append_percent_encoded(std::string& out, char32_t c, EncodeSet set) {
  // 1. Let bytes be the result of running UTF-8 encode on codePoint.
  // 2. Return the result of running percent-encode after encoding on bytes (each byte in the
  //    set, which holds every non-ASCII byte, as "%XX"; the others as they are).
  if (!in_encode_set(c, set)) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x80) {
    append_percent_encoded_byte(out, static_cast<unsigned char>(c));
  } else {
    detail::append_percent_encoded_utf8(out, c);
  }
}

// https://url.spec.whatwg.org/#string-percent-encode-after-encoding, with UTF-8 as the encoding.
// Invalid UTF-8 in the input is taken as U+FFFD per bad sequence.
std::string percent_encode(std::string_view utf8, EncodeSet set, bool space_as_plus = false);

// https://url.spec.whatwg.org/#percent-decode (bytes in, bytes out)
std::string percent_decode(std::string_view s);

}  // namespace zorvane::url
