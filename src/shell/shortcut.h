#pragma once
// A system-wide key combination: modifiers plus one physical key.

#include <cstdint>
#include <string>

namespace zorvane::shell {

enum Modifier : std::uint32_t {
  kShift = 1u << 0,
  kControl = 1u << 1,
  kAlt = 1u << 2,
  kSuper = 1u << 3,
};

enum class ShortcutState { Pressed, Released };

struct Shortcut {
  std::uint32_t modifiers = 0;  // Modifier bits
  std::string key;              // the physical key's code, e.g. "KeyR"

  // "control+shift+KeyR": modifiers in a fixed order, then the key code.
  std::string description() const;
  // The virtual-key / keysym letter for a "KeyX" code, or 0 for other keys.
  char letter() const;
  friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

}  // namespace zorvane::shell
