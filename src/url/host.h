// Hosts: domains, IPv4, IPv6 and opaque hosts
// (https://url.spec.whatwg.org/#hosts-(domains-and-ip-addresses)).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorvane::url {

// https://url.spec.whatwg.org/#concept-host-parser
// Returns the serialised host (https://url.spec.whatwg.org/#concept-host-serializer), or
// std::nullopt on failure. `is_opaque` is the standard's isOpaque (true for non-special URLs).
std::optional<std::string> parse_host(std::string_view input, bool is_opaque);

// https://url.spec.whatwg.org/#concept-domain-to-ascii
std::optional<std::string> domain_to_ascii(std::string_view domain, bool be_strict = false);

// https://url.spec.whatwg.org/#concept-ipv4-parser; nullopt on failure.
std::optional<std::uint32_t> parse_ipv4(std::string_view input);
// https://url.spec.whatwg.org/#concept-ipv6-parser; nullopt on failure.
std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input);
// https://url.spec.whatwg.org/#concept-ipv4-serializer
std::string serialize_ipv4(std::uint32_t address);
// https://url.spec.whatwg.org/#concept-ipv6-serializer (without the brackets)
std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address);

// https://url.spec.whatwg.org/#forbidden-host-code-point
bool is_forbidden_host_code_point(char32_t c);
// https://url.spec.whatwg.org/#forbidden-domain-code-point
bool is_forbidden_domain_code_point(char32_t c);

}  // namespace zorvane::url
