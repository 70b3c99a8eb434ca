// URLPatternInit and its processing (https://urlpattern.spec.whatwg.org/#dictdef-urlpatterninit,
// https://urlpattern.spec.whatwg.org/#process-a-urlpatterninit).
#pragma once

#include <optional>
#include <string>

namespace zorvane::url::pattern {

// https://urlpattern.spec.whatwg.org/#dictdef-urlpatterninit (absent members are std::nullopt)
struct Init {
  std::optional<std::string> protocol;
  std::optional<std::string> username;
  std::optional<std::string> password;
  std::optional<std::string> hostname;
  std::optional<std::string> port;
  std::optional<std::string> pathname;
  std::optional<std::string> search;
  std::optional<std::string> hash;
  std::optional<std::string> base_url;
  bool operator==(const Init&) const = default;
};

// The "type" argument of process a URLPatternInit.
enum class InitType { Pattern, Url };

// https://urlpattern.spec.whatwg.org/#process-a-urlpatterninit
// `defaults` holds the protocol..hash arguments (std::nullopt for null). Throws PatternError.
Init process_init(const Init& init, InitType type, const Init& defaults);

// https://urlpattern.spec.whatwg.org/#hostname-pattern-is-an-ipv6-address
bool hostname_pattern_is_ipv6_address(std::string_view input);

}  // namespace zorvane::url::pattern
