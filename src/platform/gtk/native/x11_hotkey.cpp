/*
 * Grabs key combinations on the X root window and turns their key events into Pressed and Released
 * calls to the handler. grab() first checks grabs_ for a duplicate, then maps the shortcut's
 * letter and modifiers to an X key code and mask. It grabs all four Lock/NumLock variants under an
 * error trap, stores the grab only if every variant succeeded, and installs one GDK event filter
 * shared by all grabs. filter() reads grabs_ on each X event, and the destructor removes the
 * filter before ungrabbing every stored variant.
 */
#include "platform/gtk/native/x11_hotkey.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

#include <array>
#include <string>

namespace zorvane::gtk {

namespace {

// The modifier bit that NumLock sets on this display (usually Mod2).
unsigned numlock_mask(Display* display) {
  unsigned mask = 0;
  const KeyCode numlock = XKeysymToKeycode(display, XK_Num_Lock);
  XModifierKeymap* map = XGetModifierMapping(display);
  if (map == nullptr) return Mod2Mask;
  // Scans all eight modifier rows; the last slot holding NumLock's key code sets the mask, and a
  // key code of 0 (no NumLock key) never matches, leaving mask at 0.
  for (int mod = 0; mod < 8; ++mod)
    for (int k = 0; k < map->max_keypermod; ++k)
      if (numlock != 0 && map->modifiermap[mod * map->max_keypermod + k] == numlock)
        mask = 1u << mod;
  XFreeModifiermap(map);
  return mask != 0 ? mask : Mod2Mask;
}

// The modifiers that tell combinations apart; Lock and NumLock do not.
constexpr unsigned kRelevant = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

// Maps the shell's flags to X masks, e.g. kControl|kAlt gives ControlMask|Mod1Mask; the result
// never leaves kRelevant, which filter() compares against.
unsigned x_modifiers(std::uint32_t modifiers) {
  unsigned mask = 0;
  if (modifiers & shell::kShift) mask |= ShiftMask;
  if (modifiers & shell::kControl) mask |= ControlMask;
  if (modifiers & shell::kAlt) mask |= Mod1Mask;
  if (modifiers & shell::kSuper) mask |= Mod4Mask;
  return mask;
}

// A passive grab matches the exact modifier state, so each combination is grabbed four times; with
// NumLock on Mod2 this gives {0, LockMask, Mod2Mask, LockMask|Mod2Mask}.
std::array<unsigned, 4> variants(Display* display) {
  const unsigned numlock = numlock_mask(display);
  return {0u, unsigned{LockMask}, numlock, LockMask | numlock};
}

Display* x_display() {
  GdkDisplay* display = gdk_display_get_default();
  // Null on a non-X11 display, which grab() turns into kNoX11Display and the destructor treats as
  // nothing to ungrab.
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return nullptr;
  return GDK_DISPLAY_XDISPLAY(display);
}

}  // namespace

X11Hotkey::~X11Hotkey() {
  // Removed first so that GDK no longer calls filter() with this object once it is gone.
  if (filtering_) gdk_window_remove_filter(nullptr, filter, this);
  Display* display = x_display();
  if (display == nullptr || grabs_.empty()) return;
  GdkDisplay* gdk_display = gdk_display_get_default();
  // Errors from ungrabbing, e.g. on a display that is closing, are trapped and dropped.
  gdk_x11_display_error_trap_push(gdk_display);
  for (const Grab& g : grabs_)
    for (unsigned extra : variants(display))
      XUngrabKey(display, static_cast<int>(g.keycode), g.modifiers | extra,
                 DefaultRootWindow(display));
  gdk_x11_display_error_trap_pop_ignored(gdk_display);
}

std::optional<shell::ShortcutError> X11Hotkey::grab(const shell::Shortcut& shortcut) {
  using shell::ShortcutError;
  using shell::ShortcutRefusal;
  // Duplicates are refused by shortcut equality before any X call is made.
  for (const Grab& g : grabs_)
    if (g.shortcut == shortcut) return ShortcutError{ShortcutRefusal::AlreadyRegistered, 0, {}};
  Display* display = x_display();
  if (display == nullptr) return ShortcutError{ShortcutRefusal::Os, 0, kNoX11Display};
  const char letter = shortcut.letter();
  if (letter == 0) return ShortcutError{ShortcutRefusal::Os, 0, "no X11 key for " + shortcut.key};
  // Setting bit 0x20 lowercases an ASCII capital, e.g. 'K' (0x4B) becomes 'k' (0x6B), the keysym
  // name that XStringToKeysym accepts.
  const char lower[2] = {static_cast<char>(letter | 0x20), '\0'};
  const KeyCode keycode = XKeysymToKeycode(display, XStringToKeysym(lower));
  // 0 means no key on the current keyboard mapping produces this keysym.
  if (keycode == 0) return ShortcutError{ShortcutRefusal::Os, 0, "no key code for " + shortcut.key};

  GdkDisplay* gdk_display = gdk_display_get_default();
  const Window root = DefaultRootWindow(display);
  const unsigned mods = x_modifiers(shortcut.modifiers);
  // Another client's grab fails with BadAccess, reported asynchronously. The
  // trap catches it; GTK's own handler would end the process.
  gdk_x11_display_error_trap_push(gdk_display);
  for (unsigned extra : variants(display))
    XGrabKey(display, keycode, mods | extra, root, False, GrabModeAsync, GrabModeAsync);
  const int error = gdk_x11_display_error_trap_pop(gdk_display);  // syncs first
  if (error != 0) {
    // Undo the variants that did succeed.
    gdk_x11_display_error_trap_push(gdk_display);
    for (unsigned extra : variants(display)) XUngrabKey(display, keycode, mods | extra, root);
    gdk_x11_display_error_trap_pop_ignored(gdk_display);
    // BadAccess means another client already holds one of the variants.
    if (error == BadAccess) return ShortcutError{ShortcutRefusal::AlreadyRegistered, error, {}};
    return ShortcutError{
        ShortcutRefusal::Os, error,
        "the X server refused the key grab (X error " + std::to_string(error) + ")"};
  }
  // Stored only after all four variants succeeded; the destructor ungrabs from this list.
  grabs_.push_back({shortcut, keycode, mods});
  if (!filtering_) {
    gdk_window_add_filter(nullptr, filter, this);
    filtering_ = true;
  }
  return std::nullopt;
}

// Runs for every X event GDK reads; returning GDK_FILTER_REMOVE keeps a grabbed key from reaching
// GTK's windows.
GdkFilterReturn X11Hotkey::filter(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto* self = static_cast<X11Hotkey*>(data);
  const auto* event = static_cast<const XEvent*>(xevent);
  if (event->type != KeyPress && event->type != KeyRelease) return GDK_FILTER_CONTINUE;
  const XKeyEvent& key = event->xkey;
  for (Grab& g : self->grabs_) {
    if (key.keycode != g.keycode) continue;
    // kRelevant drops the Lock and NumLock bits, so Ctrl+K pressed with CapsLock on still equals
    // modifiers ControlMask.
    if (event->type == KeyPress && (key.state & kRelevant) == g.modifiers) {
      if (g.down) return GDK_FILTER_REMOVE;  // the key's auto-repeat
      g.down = true;
      const shell::Shortcut shortcut = g.shortcut;  // the handler may grab more
      if (self->handler_) self->handler_(shortcut, shell::ShortcutState::Pressed);
      return GDK_FILTER_REMOVE;
    }
    // A release with no recorded press falls through to the next grab and then on to GDK.
    if (event->type == KeyRelease && g.down) {
      g.down = false;
      const shell::Shortcut shortcut = g.shortcut;
      if (self->handler_) self->handler_(shortcut, shell::ShortcutState::Released);
      return GDK_FILTER_REMOVE;
    }
  }
  // Keys that match no grab go on to GDK unchanged.
  return GDK_FILTER_CONTINUE;
}

}  // namespace zorvane::gtk
