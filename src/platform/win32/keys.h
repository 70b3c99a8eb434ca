#pragma once
// Key names of the core (physical key codes such as "KeyR", "F11", "Plus")
// as Windows virtual keys, and modifier bits as Windows flags.

#include <cstdint>
#include <optional>
#include <string_view>

#include <windows.h>

#include "shell/shortcut.h"

namespace zorvane::win32 {

// nullopt for a key this front end does not know.
std::optional<UINT> virtual_key(std::string_view key);

// MOD_ALT, MOD_CONTROL, MOD_SHIFT, MOD_WIN for RegisterHotKey, with
// MOD_NOREPEAT so that a held combination fires once.
UINT hotkey_modifiers(std::uint32_t modifiers);

// FVIRTKEY plus FCONTROL, FSHIFT, FALT for an accelerator table entry.
BYTE accelerator_flags(std::uint32_t modifiers);

}  // namespace zorvane::win32
