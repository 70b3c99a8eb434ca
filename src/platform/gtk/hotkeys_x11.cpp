/*
 * Provides global shortcuts on X11 through passive key grabs on the root window, plus a GDK event
 * filter that turns matching key events into shortcut events for the platform's sink. grab
 * resolves the shortcut's letter to a keycode and grabs it once for each combination of CapsLock
 * and NumLock, so the shortcut fires whatever state those locks are in; it records the grab and
 * installs the filter on first success. The destructor releases the same four variants for each
 * recorded grab and removes the filter. On a display that is not X11, grab refuses and nothing is
 * grabbed.
 */
#include "platform/gtk/hotkeys_x11.h"

#include "platform/gtk/gtk_platform.h"

// Xlib last: it defines macros (Status, None, ...) that clash with our names.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

namespace zorvane::gtk {

namespace {

// The modifier bit that NumLock sets on this display (usually Mod2).
unsigned numlock_mask(Display* display) {
  // Scans all 8 modifier rows for the NumLock keycode. It falls back to Mod2Mask when the map
  // cannot be read or NumLock is not assigned to any modifier.
  unsigned mask = 0;
  const KeyCode numlock = XKeysymToKeycode(display, XK_Num_Lock);
  XModifierKeymap* map = XGetModifierMapping(display);
  if (map == nullptr) return Mod2Mask;
  for (int mod = 0; mod < 8; ++mod)
    for (int k = 0; k < map->max_keypermod; ++k)
      if (numlock != 0 && map->modifiermap[mod * map->max_keypermod + k] == numlock)
        mask = 1u << mod;
  XFreeModifiermap(map);
  return mask != 0 ? mask : Mod2Mask;
}

// Alt maps to Mod1 and Super to Mod4; these are the only bits the filter later compares.
unsigned x_modifiers(std::uint32_t modifiers) {
  unsigned mask = 0;
  if (modifiers & shell::kShift) mask |= ShiftMask;
  if (modifiers & shell::kControl) mask |= ControlMask;
  if (modifiers & shell::kAlt) mask |= Mod1Mask;
  if (modifiers & shell::kSuper) mask |= Mod4Mask;
  return mask;
}

}  // namespace

// Without an X11 display it returns early, releasing neither the grabs nor the filter.
Hotkeys::~Hotkeys() {
  GdkDisplay* gdk_display = gdk_display_get_default();
  if (gdk_display == nullptr || !GDK_IS_X11_DISPLAY(gdk_display)) return;
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display);
  const ::Window root = DefaultRootWindow(display);
  const unsigned numlock = numlock_mask(display);
  for (const Grab& g : grabs_)
    for (unsigned extra : {0u, unsigned{LockMask}, numlock, LockMask | numlock})
      XUngrabKey(display, static_cast<int>(g.keycode), g.modifiers | extra, root);
  if (filtering_) gdk_window_remove_filter(nullptr, filter, this);
}

std::optional<shell::ShortcutError> Hotkeys::grab(const shell::Shortcut& shortcut) {
  using shell::ShortcutError;
  using shell::ShortcutRefusal;
  // Duplicates are refused before any X call is made.
  for (const Grab& g : grabs_)
    if (g.shortcut == shortcut) return ShortcutError{ShortcutRefusal::AlreadyRegistered, 0, {}};
  GdkDisplay* gdk_display = gdk_display_get_default();
  if (gdk_display == nullptr || !GDK_IS_X11_DISPLAY(gdk_display))
    return ShortcutError{ShortcutRefusal::Os, 0, "global shortcuts need an X11 display"};
  const char letter = shortcut.letter();
  if (letter == 0) return ShortcutError{ShortcutRefusal::Os, 0, "unsupported key " + shortcut.key};
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display);
  // OR-ing with 0x20 lowercases an ASCII letter, so 'K' (0x4B) becomes "k", the keysym name
  // XStringToKeysym expects.
  const KeySym sym = XStringToKeysym(std::string(1, static_cast<char>(letter | 0x20)).c_str());
  const KeyCode keycode = XKeysymToKeycode(display, sym);
  if (keycode == 0) return ShortcutError{ShortcutRefusal::Os, 0, "no key code for " + shortcut.key};

  const ::Window root = DefaultRootWindow(display);
  const unsigned mods = x_modifiers(shortcut.modifiers);
  const unsigned numlock = numlock_mask(display);
  // A grab held by another client fails with BadAccess; trap it instead of
  // letting GTK's error handler end the process.
  gdk_x11_display_error_trap_push(gdk_display);
  // For Ctrl+K with NumLock on Mod2, this grabs Control, Control|Lock, Control|Mod2 and
  // Control|Lock|Mod2.
  for (unsigned extra : {0u, unsigned{LockMask}, numlock, LockMask | numlock})
    XGrabKey(display, keycode, mods | extra, root, False, GrabModeAsync, GrabModeAsync);
  // The sync makes any error from the grabs arrive before the trap is popped.
  XSync(display, False);
  const int error = gdk_x11_display_error_trap_pop(gdk_display);
  if (error != 0) {
    // Undoes whichever variants succeeded, under a separate trap whose errors are ignored, so a
    // failed shortcut holds no grabs.
    gdk_x11_display_error_trap_push(gdk_display);
    for (unsigned extra : {0u, unsigned{LockMask}, numlock, LockMask | numlock})
      XUngrabKey(display, keycode, mods | extra, root);
    XSync(display, False);
    gdk_x11_display_error_trap_pop_ignored(gdk_display);
    if (error == BadAccess) return ShortcutError{ShortcutRefusal::AlreadyRegistered, error, {}};
    return ShortcutError{ShortcutRefusal::Os, error,
                         "XGrabKey failed with X error " + std::to_string(error)};
  }
  // Stores the modifiers without lock bits, which is the form the filter compares against.
  grabs_.push_back({shortcut, keycode, mods});
  if (!filtering_) {
    gdk_window_add_filter(nullptr, filter, this);
    filtering_ = true;
  }
  return std::nullopt;
}

// Sees every X event before GDK does. Only the four modifiers in relevant are compared, so
// CapsLock and NumLock do not affect the match; for example, state Control|Mod2 reduces to
// Control. Removed events never reach GTK.
GdkFilterReturn Hotkeys::filter(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto* self = static_cast<Hotkeys*>(data);
  auto* event = static_cast<XEvent*>(xevent);
  if (event->type != KeyPress && event->type != KeyRelease) return GDK_FILTER_CONTINUE;
  const XKeyEvent& key = event->xkey;
  const unsigned relevant = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;
  for (Grab& g : self->grabs_) {
    if (key.keycode != g.keycode) continue;
    EventSink* sink = self->platform_.sink();
    if (event->type == KeyPress && (key.state & relevant) == g.modifiers) {
      // While the key is held, further presses are swallowed without sending a second Pressed
      // event.
      if (g.down) return GDK_FILTER_REMOVE;  // auto-repeat
      g.down = true;
      if (sink != nullptr) sink->on_shortcut_event(g.shortcut, shell::ShortcutState::Pressed);
      return GDK_FILTER_REMOVE;
    }
    // The release often arrives with the modifiers already up: match by key.
    if (event->type == KeyRelease && g.down) {
      g.down = false;
      if (sink != nullptr) sink->on_shortcut_event(g.shortcut, shell::ShortcutState::Released);
      return GDK_FILTER_REMOVE;
    }
  }
  return GDK_FILTER_CONTINUE;
}

}  // namespace zorvane::gtk
