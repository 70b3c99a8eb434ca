#pragma once
// The application menu as a GtkMenuBar: the core's MenuBar rendered as it is,
// with its accelerators in an accel group of the window.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/menu_model.h"

namespace zorvane::gtk {

struct MenuBarTarget {
  GtkWindow* window = nullptr;  // gets the accel group; Minimize iconifies it
  // The web view the editing items act on; null leaves them without effect.
  WebKitWebView* view = nullptr;
  // A plain item was chosen (by click or accelerator), with its id.
  std::function<void(std::string_view id)> on_item;
  // The standard Quit item was chosen.
  std::function<void()> on_quit;
};

// Builds the menu bar. The caller packs the widget into the window; the accel
// group is attached to target.window.
GtkWidget* menu_bar_new(const shell::MenuBar& menu, MenuBarTarget target);

// The GDK form of an accelerator; nullopt for a key GTK has no name for.
struct GdkAccel {
  guint key = 0;
  GdkModifierType mods{};
};
std::optional<GdkAccel> gdk_accel(const shell::Accelerator& accelerator);

// A label with "&" access keys in GTK's mnemonic form: "&Exit" gives "_Exit",
// "&&" a literal "&", and a literal "_" is doubled.
std::string mnemonic_label(std::string_view label);

}  // namespace zorvane::gtk
