#pragma once
// The permission set as compiled in from capabilities/ (the definitions are
// generated at build time by tools/gen_permissions.py).
//
// Every operation below is granted to every window glob in kWindows and every
// context in kContexts; what is not listed is refused.

#include <cstdint>
#include <span>
#include <string_view>

namespace zorvane::shell::permission_table {

enum class ContextKind : std::uint8_t { Local, Remote };

struct Context {
  ContextKind kind;
  // Remote: a URL pattern string in which "{site_host}" stands for the site's host.
  std::string_view pattern;
};

struct Area {
  std::string_view name;  // "window", ...; "commands" for the program's own
  std::uint16_t count;
  // The area's URL scope: kScopes[scope_begin, scope_end).
  std::uint16_t scope_begin, scope_end;
};

struct Operation {
  std::string_view name;  // "plugin:window|inner_size", or a bare command name
  std::uint16_t area;     // index into kAreas
};

extern const std::span<const std::string_view> kWindows;
extern const std::span<const Context> kContexts;
extern const std::span<const std::string_view> kScopes;
extern const std::span<const Area> kAreas;
extern const std::span<const Operation> kOperations;  // sorted by name

inline constexpr std::string_view kSiteHostPlaceholder = "{site_host}";

}  // namespace zorvane::shell::permission_table
