// Percent-encoding (https://url.spec.whatwg.org/#percent-encoded-bytes).
#pragma once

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

// Whether the code point `c` is in `set`.
bool in_encode_set(char32_t c, EncodeSet set);

// https://url.spec.whatwg.org/#utf-8-percent-encode: appends code point c to `out`, encoded
// if it is in `set`.
void append_percent_encoded(std::string& out, char32_t c, EncodeSet set);

// https://url.spec.whatwg.org/#string-percent-encode-after-encoding, with UTF-8 as the encoding.
// Invalid UTF-8 in the input is taken as U+FFFD per bad sequence.
std::string percent_encode(std::string_view utf8, EncodeSet set, bool space_as_plus = false);

// https://url.spec.whatwg.org/#percent-decode (bytes in, bytes out)
std::string percent_decode(std::string_view s);

}  // namespace zorvane::url
