#pragma once
// What a menu-bar item does, and the id -> action map behind the menu bar.

#include <functional>
#include <map>
#include <string>
#include <variant>

#include "app/menu/zoom.h"
#include "shell/poison_lock.h"

namespace zorvane_desktop_lib::menu {

// Make the main window's page go to this site route.
struct Navigate {
  std::string route;
  friend bool operator==(const Navigate&, const Navigate&) = default;
};
// Open this URL with the system's default handler, outside the window.
struct OpenUrl {
  std::string url;
  friend bool operator==(const OpenUrl&, const OpenUrl&) = default;
};
// Switch the site to this language (locale code) with the language script.
struct SetLanguage {
  std::string code;
  friend bool operator==(const SetLanguage&, const SetLanguage&) = default;
};
struct ToggleFullscreen {
  friend bool operator==(const ToggleFullscreen&, const ToggleFullscreen&) = default;
};
struct Reload {
  friend bool operator==(const Reload&, const Reload&) = default;
};
struct Zoom {
  ZoomStep step;
  friend bool operator==(const Zoom&, const Zoom&) = default;
};
struct ToggleAlwaysOnTop {
  friend bool operator==(const ToggleAlwaysOnTop&, const ToggleAlwaysOnTop&) = default;
};
// Tell the page to start or stop recording ("record-toggle").
struct ToggleRecording {
  friend bool operator==(const ToggleRecording&, const ToggleRecording&) = default;
};
struct SignOut {
  friend bool operator==(const SignOut&, const SignOut&) = default;
};

using MenuAction = std::variant<Navigate, OpenUrl, SetLanguage, ToggleFullscreen, Reload, Zoom,
                                ToggleAlwaysOnTop, ToggleRecording, SignOut>;

using MenuActionMap = std::map<std::string, MenuAction, std::less<>>;

// Application state: item id -> action, filled once by build_menu and only
// read afterwards. The lock is held to look up and copy an action, never
// while it runs.
class MenuActions {
 public:
  explicit MenuActions(MenuActionMap actions) : actions_(std::move(actions)) {}
  zorvane::shell::PoisonLock<MenuActionMap>& lock() { return actions_; }

 private:
  zorvane::shell::PoisonLock<MenuActionMap> actions_;
};

}  // namespace zorvane_desktop_lib::menu
