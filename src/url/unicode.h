// Code point helpers shared by the URL parser (https://infra.spec.whatwg.org/#code-points).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zorvane::url {

// https://encoding.spec.whatwg.org/#utf-8-decode-without-bom: each maximal invalid subpart
// becomes one U+FFFD.
std::u32string utf8_decode(std::string_view bytes);
// The same, written to `out`, which has room for bytes.size() code points; returns the number
// of code points written.
std::size_t utf8_decode_into(std::string_view bytes, char32_t* out);
// https://encoding.spec.whatwg.org/#utf-8-encode of one scalar value.
void append_utf8_multibyte(std::string& out, char32_t c);  // c >= 0x80
inline void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else {
    append_utf8_multibyte(out, c);
  }
}
std::string utf8_encode(std::u32string_view s);

constexpr bool is_ascii_digit(char32_t c) {
  return c >= U'0' && c <= U'9';
}
constexpr bool is_ascii_hex_digit(char32_t c) {
  return is_ascii_digit(c) || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
}
constexpr bool is_ascii_alpha(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}
constexpr bool is_ascii_alphanumeric(char32_t c) {
  return is_ascii_alpha(c) || is_ascii_digit(c);
}
constexpr char32_t ascii_lower(char32_t c) {
  return c >= U'A' && c <= U'Z' ? c + 0x20 : c;
}
constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c;
}
// https://infra.spec.whatwg.org/#c0-control-or-space
constexpr bool is_c0_control_or_space(char32_t c) {
  return c <= 0x20;
}
// https://infra.spec.whatwg.org/#ascii-tab-or-newline
constexpr bool is_ascii_tab_or_newline(char32_t c) {
  return c == U'\t' || c == U'\n' || c == U'\r';
}

std::string ascii_lowercase(std::string_view s);
// Value of an ASCII hex digit.
constexpr int hex_value(char32_t c) {
  if (is_ascii_digit(c)) return static_cast<int>(c - U'0');
  return static_cast<int>(ascii_lower(c) - U'a') + 10;
}

}  // namespace zorvane::url
