/*
 * Converts UTF-8 domains to lowercase ASCII through the system IDNA call, and classifies
 * identifier characters through system character types. Strings are widened to UTF-16 for both
 * calls, and single code points are first turned into one or two UTF-16 units.
 */
#include "url/idna_win32.h"

#include <windows.h>

#include <string>

namespace zorvane::url {

namespace {

std::wstring to_utf16(std::string_view s) {
  if (s.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

// Above 0xFFFF a surrogate pair is built: U+1F600 minus 0x10000 is 0xF600, which gives 0xD83D and
// 0xDE00.
std::wstring utf16_of(char32_t c) {
  if (c < 0x10000) return std::wstring(1, static_cast<wchar_t>(c));
  c -= 0x10000;
  return {static_cast<wchar_t>(0xD800 + (c >> 10)), static_cast<wchar_t>(0xDC00 + (c & 0x3FF))};
}

WORD ctype(char32_t c, DWORD info) {
  const std::wstring s = utf16_of(c);
  WORD types[2] = {0, 0};
  if (!GetStringTypeW(info, s.c_str(), static_cast<int>(s.size()), types)) return 0;
  return types[0];
}

}  // namespace

std::optional<std::string> system_domain_to_ascii(std::string_view domain, bool be_strict) {
  const std::wstring input = to_utf16(domain);
  const DWORD flags = IDN_ALLOW_UNASSIGNED | (be_strict ? IDN_USE_STD3_ASCII_RULES : 0);
  const int n = IdnToAscii(flags, input.c_str(), static_cast<int>(input.size()), nullptr, 0);
  // The first call only sizes the output. A zero or negative length means the system refused the
  // name.
  if (n <= 0) return std::nullopt;
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  if (IdnToAscii(flags, input.c_str(), static_cast<int>(input.size()), out.data(), n) != n) return std::nullopt;
  std::string ascii;
  for (wchar_t ch : out) {
    // Any non-ASCII unit in the system's output rejects the name. ASCII capitals are folded to
    // lowercase.
    if (ch >= 0x80) return std::nullopt;
    ascii.push_back(static_cast<char>(ch >= L'A' && ch <= L'Z' ? ch - L'A' + L'a' : ch));
  }
  return ascii;
}

bool system_is_id_start(char32_t c) {
  if (c == U'$' || c == U'_') return true;
  if (c < 0x80) return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
  return (ctype(c, CT_CTYPE1) & C1_ALPHA) != 0;
}

bool system_is_id_continue(char32_t c) {
  // ZWNJ and ZWJ are accepted before any type lookup is made.
  if (c == 0x200C || c == 0x200D) return true;
  if (system_is_id_start(c)) return true;
  if (c < 0x80) return c >= U'0' && c <= U'9';
  return (ctype(c, CT_CTYPE1) & C1_DIGIT) != 0 || (ctype(c, CT_CTYPE3) & C3_NONSPACING) != 0;
}

}  // namespace zorvane::url
