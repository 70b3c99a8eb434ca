/*
 * Parses a semantic version string into SemVer. It first peels off the build part after the first
 * '+', then the pre-release part after the first '-', then splits the rest into exactly three
 * numbers. Every failure yields one error that quotes the whole input.
 */
#include "app/semver.h"

#include <cstdint>
#include <limits>
#include <string>

namespace zorvane_desktop_lib {

using zorvane::shell::Error;
using zorvane::shell::Result;
using zorvane::shell::SemVer;

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_ident_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool all_digits(std::string_view s) {
  for (char c : s)
    if (!is_digit(c)) return false;
  // An empty string is not counted as digits, so empty numbers and empty identifiers fail here.
  return !s.empty();
}

// A numeric identifier: digits, no leading zero, fits in 64 bits.
bool parse_number(std::string_view s, std::uint64_t& out) {
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return false;
  std::uint64_t value = 0;
  for (char c : s) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // The overflow test comes before the multiply: value * 10 + digit fits exactly when value <=
    // (max - digit) / 10. For example, "18446744073709551615" is accepted, while
    // "18446744073709551616" fails on its last digit.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
    value = value * 10 + digit;
  }
  out = value;
  return true;
}

// Dot-separated identifiers, none empty. Pre-release numeric identifiers may not
// have leading zeros; build identifiers may.
bool valid_identifiers(std::string_view s, bool numeric_leading_zero_allowed) {
  if (s.empty()) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = s.find('.', start);
    const std::string_view id =
        s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (id.empty()) return false;
    for (char c : id)
      if (!is_ident_char(c)) return false;
    if (!numeric_leading_zero_allowed && all_digits(id) && id.size() > 1 && id[0] == '0')
      return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

}  // namespace

Result<SemVer> parse_semver(std::string_view text) {
  const auto fail = [&] { return Error("invalid semantic version \"" + std::string(text) + "\""); };
  SemVer v;
  std::string_view core = text;
  // The '+' is cut first, so dashes inside the build part are never taken as the pre-release
  // separator.
  if (const std::size_t plus = core.find('+'); plus != std::string_view::npos) {
    const std::string_view build = core.substr(plus + 1);
    if (!valid_identifiers(build, true)) return fail();
    v.build = std::string(build);
    core = core.substr(0, plus);
  }
  // For "1.2.3-rc.1+build.05", the build is "build.05" (accepted, because build identifiers allow
  // leading zeros), the pre-release is "rc.1" and the core is "1.2.3".
  if (const std::size_t dash = core.find('-'); dash != std::string_view::npos) {
    const std::string_view pre = core.substr(dash + 1);
    if (!valid_identifiers(pre, false)) return fail();
    v.pre = std::string(pre);
    core = core.substr(0, dash);
  }
  const std::size_t dot1 = core.find('.');
  const std::size_t dot2 = dot1 == std::string_view::npos ? dot1 : core.find('.', dot1 + 1);
  if (dot2 == std::string_view::npos) return fail();
  if (!parse_number(core.substr(0, dot1), v.major) ||
      !parse_number(core.substr(dot1 + 1, dot2 - dot1 - 1), v.minor) ||
      !parse_number(core.substr(dot2 + 1), v.patch))
    return fail();
  return v;
}

}  // namespace zorvane_desktop_lib
