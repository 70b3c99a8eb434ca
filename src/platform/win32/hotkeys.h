#pragma once
// System-wide shortcuts: RegisterHotKey on a window of the UI thread, and the
// WM_HOTKEY messages it brings.

#include <functional>
#include <optional>
#include <vector>

#include <windows.h>

#include "shell/platform.h"

namespace zorvane::win32 {

class HotKeys {
 public:
  // `window` receives WM_HOTKEY; it belongs to the calling (UI) thread.
  explicit HotKeys(HWND window) : window_(window) {}
  HotKeys(const HotKeys&) = delete;
  HotKeys& operator=(const HotKeys&) = delete;
  ~HotKeys();

  // nullopt on success. Error 1409 (held by another program) is
  // ShortcutRefusal::AlreadyRegistered; any other code carries the system's text.
  std::optional<shell::ShortcutError> add(const shell::Shortcut& shortcut);

  // The shortcut of a WM_HOTKEY id, if it is one of ours.
  const shell::Shortcut* find(WPARAM id) const;

 private:
  HWND window_;
  std::vector<std::pair<int, shell::Shortcut>> registered_;
  int next_id_ = 1;
};

}  // namespace zorvane::win32
