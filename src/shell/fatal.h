#pragma once
// Fatal errors: broken invariants that end the program with a fixed message.

#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>

namespace zorvane::shell {

// Writes the message to the standard error stream and ends the process.
[[noreturn]] void fatal(std::string_view message);

// The full, demangled name of a type, e.g. "zorvane_desktop_lib::menu::ZoomState".
std::string demangled_name(const std::type_info& type);

template <class T>
std::string type_name() {
  return demangled_name(typeid(T));
}

}  // namespace zorvane::shell
