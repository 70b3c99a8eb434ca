#pragma once
// System-wide key combinations on X11: passive grabs on the root window.

#include <gdk/gdk.h>

#include <optional>
#include <vector>

#include "shell/platform.h"

namespace zorvane::gtk {

class GtkPlatform;

class Hotkeys {
 public:
  explicit Hotkeys(GtkPlatform& platform) : platform_(platform) {}
  ~Hotkeys();
  Hotkeys(const Hotkeys&) = delete;
  Hotkeys& operator=(const Hotkeys&) = delete;

  // Grabs the combination; nullopt on success.
  std::optional<shell::ShortcutError> grab(const shell::Shortcut& shortcut);

 private:
  struct Grab {
    shell::Shortcut shortcut;
    unsigned keycode;
    unsigned modifiers;
    bool down = false;
  };
  static GdkFilterReturn filter(GdkXEvent* xevent, GdkEvent* event, gpointer data);

  GtkPlatform& platform_;
  std::vector<Grab> grabs_;
  bool filtering_ = false;
};

}  // namespace zorvane::gtk
