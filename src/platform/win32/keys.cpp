/*
 * Translates the core's key names into Windows virtual-key codes, and its modifier bits into the
 * flag sets used by RegisterHotKey and accelerator tables. Virtual keys for letters, digits and F1
 * to F24 are computed from the name; every other name is looked up in kNamed.
 */
#include "platform/win32/keys.h"

#include <array>

namespace zorvane::win32 {

namespace {

struct Named {
  std::string_view name;
  UINT vk;
};

// Equal and Plus name the same virtual key, VK_OEM_PLUS.
constexpr std::array<Named, 29> kNamed{{
    {"Comma", VK_OEM_COMMA},     {"Minus", VK_OEM_MINUS},   {"Period", VK_OEM_PERIOD},
    {"Equal", VK_OEM_PLUS},      {"Plus", VK_OEM_PLUS},     {"Semicolon", VK_OEM_1},
    {"Slash", VK_OEM_2},         {"Backquote", VK_OEM_3},   {"BracketLeft", VK_OEM_4},
    {"Backslash", VK_OEM_5},     {"BracketRight", VK_OEM_6}, {"Quote", VK_OEM_7},
    {"Space", VK_SPACE},         {"Tab", VK_TAB},           {"Enter", VK_RETURN},
    {"Escape", VK_ESCAPE},       {"Backspace", VK_BACK},    {"Delete", VK_DELETE},
    {"Insert", VK_INSERT},       {"Home", VK_HOME},         {"End", VK_END},
    {"PageUp", VK_PRIOR},        {"PageDown", VK_NEXT},     {"ArrowUp", VK_UP},
    {"ArrowDown", VK_DOWN},      {"ArrowLeft", VK_LEFT},    {"ArrowRight", VK_RIGHT},
    {"NumpadAdd", VK_ADD},       {"NumpadSubtract", VK_SUBTRACT},
}};

}  // namespace

std::optional<UINT> virtual_key(std::string_view key) {
  // Letter and digit virtual keys equal their uppercase ASCII codes, so "KeyR" gives 'R' (0x52)
  // and "Digit7" gives '7'.
  if (key.size() == 4 && key.starts_with("Key") && key[3] >= 'A' && key[3] <= 'Z')
    return static_cast<UINT>(key[3]);
  if (key.size() == 6 && key.starts_with("Digit") && key[5] >= '0' && key[5] <= '9')
    return static_cast<UINT>(key[5]);
  // F followed by one or two digits: "F11" gives VK_F1 + 10, while "F0", "F25" and "Fx" give
  // nullopt without reaching the table.
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
    int n = 0;
    for (char c : key.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    if (n >= 1 && n <= 24) return static_cast<UINT>(VK_F1 + n - 1);
    return std::nullopt;
  }
  for (const auto& named : kNamed)
    if (named.name == key) return named.vk;
  return std::nullopt;
}

UINT hotkey_modifiers(std::uint32_t modifiers) {
  UINT mods = MOD_NOREPEAT;
  if (modifiers & shell::kAlt) mods |= MOD_ALT;
  if (modifiers & shell::kControl) mods |= MOD_CONTROL;
  if (modifiers & shell::kShift) mods |= MOD_SHIFT;
  if (modifiers & shell::kSuper) mods |= MOD_WIN;
  return mods;
}

BYTE accelerator_flags(std::uint32_t modifiers) {
  // kSuper has no accelerator flag, so a Windows-key modifier is dropped here.
  BYTE flags = FVIRTKEY;
  if (modifiers & shell::kAlt) flags |= FALT;
  if (modifiers & shell::kControl) flags |= FCONTROL;
  if (modifiers & shell::kShift) flags |= FSHIFT;
  return flags;
}

}  // namespace zorvane::win32
