// Canonicalisation of URL pattern components through the URL parser
// (https://urlpattern.spec.whatwg.org/#canon-encoding-callbacks). Each throws PatternError
// where the standard throws a TypeError.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorvane::url::pattern {

std::string canonicalize_protocol(std::string_view value);
std::string canonicalize_username(std::string_view value);
std::string canonicalize_password(std::string_view value);
std::string canonicalize_hostname(std::string_view value);
std::string canonicalize_ipv6_hostname(std::string_view value);
std::string canonicalize_port(std::string_view value,
                              std::optional<std::string_view> protocol = std::nullopt);
std::string canonicalize_pathname(std::string_view value);
std::string canonicalize_opaque_pathname(std::string_view value);
std::string canonicalize_search(std::string_view value);
std::string canonicalize_hash(std::string_view value);

}  // namespace zorvane::url::pattern
