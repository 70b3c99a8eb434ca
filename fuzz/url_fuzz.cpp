// The URL parser on any bytes: without a base, and with the first line as the
// base of the rest. A URL that parses serialises to an href that parses back
// to the same URL.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "url/url.h"

namespace {

using zorvane::fuzz::check;
using zorvane::url::Url;

void check_round_trip(const Url& url) {
  const std::string href = url.href();
  const auto again = zorvane::url::parse(href);
  check(again.has_value(), "href does not parse", href);
  check(again->href() == href, "href does not re-parse to itself", href + " -> " + again->href());
  // The getters and the origin read every field; they must hold together.
  (void)url.origin();
  const std::string pieces = url.protocol() + url.username_str() + url.password_str() +
                             url.host_str() + url.hostname() + url.port_str() + url.pathname() +
                             url.search() + url.hash();
  (void)pieces;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  if (auto url = zorvane::url::parse(input)) check_round_trip(*url);

  const std::size_t newline = input.find('\n');
  if (newline == std::string_view::npos) return 0;
  const auto base = zorvane::url::parse(input.substr(0, newline));
  if (!base) return 0;
  if (auto url = zorvane::url::parse(input.substr(newline + 1), &*base)) check_round_trip(*url);
  return 0;
}
