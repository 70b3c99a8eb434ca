/*
 * Registers system-wide shortcuts on one window and keeps the id of each successful registration,
 * so a WM_HOTKEY id can be mapped back to its shortcut and every registration is released on
 * destruction.
 */
#include "platform/win32/hotkeys.h"

#include "platform/win32/keys.h"
#include "platform/win32/text.h"

namespace zorvane::win32 {

HotKeys::~HotKeys() {
  for (const auto& [id, shortcut] : registered_) UnregisterHotKey(window_, id);
}

std::optional<shell::ShortcutError> HotKeys::add(const shell::Shortcut& shortcut) {
  const std::optional<UINT> vk = virtual_key(shortcut.key);
  if (!vk) return shell::ShortcutError{shell::ShortcutRefusal::Os, 0, "unknown key " + shortcut.key};
  // The id is consumed only after RegisterHotKey succeeds, so a refused shortcut leaves next_id_
  // unchanged for the next attempt.
  const int id = next_id_;
  if (!RegisterHotKey(window_, id, hotkey_modifiers(shortcut.modifiers), *vk)) {
    const DWORD code = GetLastError();
    if (code == ERROR_HOTKEY_ALREADY_REGISTERED)
      return shell::ShortcutError{shell::ShortcutRefusal::AlreadyRegistered, static_cast<int>(code), {}};
    return shell::ShortcutError{shell::ShortcutRefusal::Os, static_cast<int>(code), os_error_text(code)};
  }
  ++next_id_;
  registered_.emplace_back(id, shortcut);
  return std::nullopt;
}

const shell::Shortcut* HotKeys::find(WPARAM id) const {
  // Linear search over the registrations; ids count up from 1 and are never reused within one
  // HotKeys.
  for (const auto& [own, shortcut] : registered_)
    if (static_cast<WPARAM>(own) == id) return &shortcut;
  return nullptr;
}

}  // namespace zorvane::win32
