// URL patterns on any bytes: construction from a constructor string or from
// init members, then matching. The first byte chooses the mode; the rest is
// split at newlines.
//   bit 0: ignore case   bit 1: the string pattern has a base URL   bit 2: init members
// String mode: pattern, [base URL], input.  Init mode: protocol, username, password,
// hostname, port, pathname, search, hash, baseURL (an empty line is an absent
// member), then the input.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "url/url.h"
#include "url/url_pattern.h"

namespace {

using zorvane::fuzz::check;
using zorvane::url::UrlPattern;
using zorvane::url::UrlPatternError;
using zorvane::url::UrlPatternInit;
using zorvane::url::UrlPatternInput;
using zorvane::url::UrlPatternOptions;

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> parts;
  while (true) {
    const std::size_t nl = text.find('\n');
    parts.emplace_back(text.substr(0, nl));
    if (nl == std::string_view::npos) return parts;
    text.remove_prefix(nl + 1);
  }
}

std::optional<std::string> member(const std::vector<std::string>& parts, std::size_t i) {
  if (i >= parts.size() || parts[i].empty()) return std::nullopt;
  return parts[i];
}

void match(const UrlPattern& pattern, const std::string& input,
           std::optional<std::string_view> base) {
  try {
    const bool tested = pattern.test(UrlPatternInput(input), base);
    const auto result = pattern.exec(UrlPatternInput(input), base);
    check(tested == result.has_value(), "test and exec disagree", input);
    if (auto url = zorvane::url::parse(input)) {
      check(pattern.test(*url) == pattern.exec(*url).has_value(), "test and exec disagree on a URL",
            input);
    }
  } catch (const UrlPatternError&) {
    // The input or base URL is rejected: a TypeError in a page.
  }
}

// The normalised pattern strings compile again. (They need not come back
// unchanged: the default-port rule reads the protocol as written, so
// {protocol: " http", port: "80"} keeps its port until the protocol is tidied.)
void check_normal_form(const UrlPattern& pattern, UrlPatternOptions options) {
  UrlPatternInit init;
  init.protocol = pattern.protocol();
  init.username = pattern.username();
  init.password = pattern.password();
  init.hostname = pattern.hostname();
  init.port = pattern.port();
  init.pathname = pattern.pathname();
  init.search = pattern.search();
  init.hash = pattern.hash();
  std::string error;
  const auto again = UrlPattern::create(UrlPatternInput(init), std::nullopt, options, &error);
  check(again.has_value(), "normalised pattern does not compile", error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  const auto parts = split_lines(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  UrlPatternOptions options;
  options.ignore_case = (flags & 1) != 0;

  std::optional<UrlPattern> pattern;
  std::size_t next = 0;
  if ((flags & 4) == 0) {
    std::optional<std::string_view> base;
    next = 1;
    if ((flags & 2) != 0 && parts.size() > 1) base = parts[next++];
    pattern = UrlPattern::create(UrlPatternInput(parts[0]), base, options);
  } else {
    UrlPatternInit init;
    init.protocol = member(parts, 0);
    init.username = member(parts, 1);
    init.password = member(parts, 2);
    init.hostname = member(parts, 3);
    init.port = member(parts, 4);
    init.pathname = member(parts, 5);
    init.search = member(parts, 6);
    init.hash = member(parts, 7);
    init.base_url = member(parts, 8);
    next = 9;
    pattern = UrlPattern::create(UrlPatternInput(init), std::nullopt, options);
  }
  if (!pattern) return 0;
  (void)pattern->has_regexp_groups();
  check_normal_form(*pattern, options);

  const std::string input = next < parts.size() ? parts[next] : std::string();
  match(*pattern, input, std::nullopt);
  if (next + 1 < parts.size()) match(*pattern, input, parts[next + 1]);
  return 0;
}
