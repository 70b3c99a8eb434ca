#pragma once
// Windows build: domain to ASCII through the system's IDNA conversion
// (IdnToAscii), which stands in for ICU's UTS #46 processing there.

#include <optional>
#include <string>
#include <string_view>

namespace zorvane::url {

// UTF-8 in, ASCII out; nullopt when the system refuses the name.
std::optional<std::string> system_domain_to_ascii(std::string_view domain, bool be_strict);

// ID_Start / ID_Continue as the system's character types give them.
bool system_is_id_start(char32_t c);
bool system_is_id_continue(char32_t c);

}  // namespace zorvane::url
