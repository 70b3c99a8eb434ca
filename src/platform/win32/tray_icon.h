#pragma once
// A notification-area icon (Shell_NotifyIconW) with its context menu.

#include <map>
#include <optional>
#include <string>

#include <windows.h>
#include <shellapi.h>

#include "shell/config.h"
#include "shell/tray_model.h"
#include "shell/result.h"

namespace zorvane::win32 {

// The message the icon sends to its owner window.
inline constexpr UINT kTrayMessage = WM_APP + 0x20;

// A 32-bit icon from RGBA pixels; nullptr on failure.
HICON icon_from_rgba(const shell::Icon& image);

class TrayIcon {
 public:
  // What happened at the icon, as the owner should report it.
  struct Event {
    std::optional<shell::TrayIconEvent> icon;  // delivered to the sink
    bool open_menu = false;                    // the context menu is to open
  };

  TrayIcon(HWND owner, UINT uid, shell::TrayIconSpec spec);
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;
  ~TrayIcon();  // removes the icon

  shell::Status add();
  // The task bar was re-created ("TaskbarCreated"): the icon goes back.
  shell::Status re_add() { return add(); }

  // Reads a kTrayMessage notification (lParam's low word: the mouse message).
  Event translate(LPARAM lparam) const;

  // Shows the context menu at the cursor; the chosen plain item's id, if any.
  std::optional<std::string> track_menu() const;

  const shell::TrayIconSpec& spec() const { return spec_; }
  HICON icon() const { return icon_; }
  // The tooltip as given to the system (at most 127 UTF-16 units and a NUL).
  std::wstring tooltip() const;

 private:
  HWND owner_;
  UINT uid_;
  shell::TrayIconSpec spec_;
  HICON icon_ = nullptr;
  bool added_ = false;
};

}  // namespace zorvane::win32
