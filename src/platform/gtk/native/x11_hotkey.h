#pragma once
// System-wide key combinations on X11: passive grabs of the combination on
// the root window, in each Lock and NumLock variant, so that it reaches the
// program whichever window has the focus.
//
// One Pressed per press: the key's auto-repeat (which GDK's display reports
// as repeated presses without releases) is swallowed until the key is let
// go. The release is matched by key code alone, because the modifiers are
// often let go first.
//
// A display that is not X11 (a Wayland session without XWayland, or with the
// program started on the Wayland backend) has no such grab: registration is
// refused with a message that says so.

#include <gdk/gdk.h>

#include <functional>
#include <optional>
#include <vector>

#include "shell/platform.h"

namespace zorvane::gtk {

class X11Hotkey {
 public:
  using Handler = std::function<void(const shell::Shortcut&, shell::ShortcutState)>;

  explicit X11Hotkey(Handler handler) : handler_(std::move(handler)) {}
  ~X11Hotkey();
  X11Hotkey(const X11Hotkey&) = delete;
  X11Hotkey& operator=(const X11Hotkey&) = delete;

  // Grabs the combination on the default display; nullopt on success.
  // Another client's grab gives ShortcutRefusal::AlreadyRegistered.
  std::optional<shell::ShortcutError> grab(const shell::Shortcut& shortcut);

 private:
  struct Grab {
    shell::Shortcut shortcut;
    unsigned keycode = 0;
    unsigned modifiers = 0;
    bool down = false;
  };
  static GdkFilterReturn filter(GdkXEvent* xevent, GdkEvent* event, gpointer data);

  Handler handler_;
  std::vector<Grab> grabs_;
  bool filtering_ = false;
};

// The text of the refusal on a display without X11.
inline constexpr const char* kNoX11Display =
    "global shortcuts need an X11 display; this session's display is not X11 "
    "(on Wayland, start the program with GDK_BACKEND=x11 to run it on XWayland)";

}  // namespace zorvane::gtk
