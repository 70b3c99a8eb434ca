#pragma once
// The program's own local origin: a URI scheme of ours that serves the
// packaged pages from memory.

#include <string_view>

namespace zorvane::shell {

inline constexpr std::string_view kLocalScheme = "zorvane-app";
inline constexpr std::string_view kLocalOrigin = "zorvane-app://localhost";

// True for URLs on the local origin (its root or any path under it).
constexpr bool is_local_url(std::string_view url) {
  if (!url.starts_with(kLocalOrigin)) return false;
  const std::string_view rest = url.substr(kLocalOrigin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace zorvane::shell
