/*
 * Turns the core's MenuBar model into a GtkMenuBar and maps its key names and modifiers onto GDK
 * accelerators. menu_bar_new makes one accel group and one Shared record, then build_menu and
 * build_item recurse through submenus. Each plain and standard item gets a heap ItemData that
 * points back to Shared and is freed with its signal connection. Plain items report their id
 * through on_item. Standard items act directly on the window, the web view or on_quit, and editing
 * shortcuts are only displayed so that the web view keeps those keys.
 */
#include "platform/gtk/native/gtk_menu_bar.h"

#include <array>
#include <memory>
#include <utility>

namespace zorvane::gtk {

namespace {

using shell::MenuItem;
using shell::MenuItemKind;
using shell::StandardAction;

// One row of the lookup table for named keys that are neither letters, digits nor function keys.
struct KeyName {
  std::string_view name;
  guint key;
};

// Searched by gdk_accel only after the letter, digit and F-key patterns fail; a name missing here
// gives no accelerator.
constexpr std::array<KeyName, 27> kKeys{{{"Comma", GDK_KEY_comma},
                                         {"Minus", GDK_KEY_minus},
                                         {"Equal", GDK_KEY_equal},
                                         {"Plus", GDK_KEY_plus},
                                         {"Period", GDK_KEY_period},
                                         {"Slash", GDK_KEY_slash},
                                         {"Semicolon", GDK_KEY_semicolon},
                                         {"Quote", GDK_KEY_apostrophe},
                                         {"Backquote", GDK_KEY_grave},
                                         {"BracketLeft", GDK_KEY_bracketleft},
                                         {"BracketRight", GDK_KEY_bracketright},
                                         {"Backslash", GDK_KEY_backslash},
                                         {"Space", GDK_KEY_space},
                                         {"Tab", GDK_KEY_Tab},
                                         {"Enter", GDK_KEY_Return},
                                         {"Escape", GDK_KEY_Escape},
                                         {"Backspace", GDK_KEY_BackSpace},
                                         {"Delete", GDK_KEY_Delete},
                                         {"Insert", GDK_KEY_Insert},
                                         {"Home", GDK_KEY_Home},
                                         {"End", GDK_KEY_End},
                                         {"PageUp", GDK_KEY_Page_Up},
                                         {"PageDown", GDK_KEY_Page_Down},
                                         {"ArrowUp", GDK_KEY_Up},
                                         {"ArrowDown", GDK_KEY_Down},
                                         {"ArrowLeft", GDK_KEY_Left},
                                         {"ArrowRight", GDK_KEY_Right}}};

// Everything a signal handler needs, owned by the menu bar widget.
struct Shared {
  MenuBarTarget target;
};

// Handler data owned by one signal connection. The id matters for plain items, the action for
// standard ones; the Undo default is never read for plain items.
struct ItemData {
  std::shared_ptr<Shared> shared;
  std::string id;
  StandardAction standard = StandardAction::Undo;
};

// Destroy notify given to g_signal_connect_data, so each ItemData is deleted when its connection
// goes away with the widget.
void free_item_data(gpointer data, GClosure*) {
  delete static_cast<ItemData*>(data);
}

void on_plain(GtkMenuItem*, gpointer data) {
  auto* item = static_cast<ItemData*>(data);
  // Copied: the handler may replace the menu and with it this item.
  const std::string id = item->id;
  // Holding a reference keeps Shared, and the callback inside it, alive even if the handler frees
  // this item.
  auto shared = item->shared;
  if (shared->target.on_item) shared->target.on_item(id);
}

// Returns the WebKit command for the editing actions and nullptr for the rest; callers use the
// null to tell editing actions from window actions.
const char* editing_command(StandardAction action) {
  switch (action) {
    case StandardAction::Undo:
      return WEBKIT_EDITING_COMMAND_UNDO;
    case StandardAction::Redo:
      return WEBKIT_EDITING_COMMAND_REDO;
    case StandardAction::Cut:
      return WEBKIT_EDITING_COMMAND_CUT;
    case StandardAction::Copy:
      return WEBKIT_EDITING_COMMAND_COPY;
    case StandardAction::Paste:
      return WEBKIT_EDITING_COMMAND_PASTE;
    case StandardAction::SelectAll:
      return WEBKIT_EDITING_COMMAND_SELECT_ALL;
    case StandardAction::Minimize:
    case StandardAction::Quit:
      break;
  }
  return nullptr;
}

void on_standard(GtkMenuItem*, gpointer data) {
  auto* item = static_cast<ItemData*>(data);
  const MenuBarTarget& target = item->shared->target;
  // Editing actions need a view, and Minimize needs a window; a null target makes the item do
  // nothing.
  if (const char* command = editing_command(item->standard)) {
    if (target.view != nullptr) webkit_web_view_execute_editing_command(target.view, command);
  } else if (item->standard == StandardAction::Minimize) {
    if (target.window != nullptr) gtk_window_iconify(target.window);
  } else if (item->standard == StandardAction::Quit) {
    if (target.on_quit) target.on_quit();
  }
}

// Declared ahead because build_menu and build_item call each other for nested submenus.
GtkWidget* build_item(const MenuItem& item, const std::shared_ptr<Shared>& shared,
                      GtkAccelGroup* accels);

GtkWidget* build_menu(const std::vector<MenuItem>& items, const std::shared_ptr<Shared>& shared,
                      GtkAccelGroup* accels) {
  GtkWidget* menu = gtk_menu_new();
  // Every menu, at any depth, shares the one group that menu_bar_new created.
  gtk_menu_set_accel_group(GTK_MENU(menu), accels);
  for (const MenuItem& item : items)
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), build_item(item, shared, accels));
  return menu;
}

GtkWidget* build_item(const MenuItem& item, const std::shared_ptr<Shared>& shared,
                      GtkAccelGroup* accels) {
  switch (item.kind) {
    case MenuItemKind::Separator:
      return gtk_separator_menu_item_new();
    case MenuItemKind::Submenu: {
      // Labels are shown as given: no mnemonic, so "_" and "&" stay literal.
      GtkWidget* widget = gtk_menu_item_new_with_label(item.label.c_str());
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), build_menu(item.items, shared, accels));
      return widget;
    }
    case MenuItemKind::Plain: {
      GtkWidget* widget = gtk_menu_item_new_with_label(item.label.c_str());
      // The default-initialised action is never read for plain items.
      auto* data = new ItemData{shared, item.id, {}};
      g_signal_connect_data(widget, "activate", G_CALLBACK(on_plain), data, free_item_data,
                            GConnectFlags{});
      // A key name gdk_accel doesn't know leaves the item without a shortcut but still in the
      // menu.
      if (item.accelerator)
        if (auto accel = gdk_accel(*item.accelerator))
          gtk_widget_add_accelerator(widget, "activate", accels, accel->key, accel->mods,
                                     GTK_ACCEL_VISIBLE);
      return widget;
    }
    case MenuItemKind::Standard: {
      // Standard labels use "&" access keys, which GTK only understands after conversion to "_"
      // form.
      const std::string label = mnemonic_label(shell::standard_label(item.standard));
      GtkWidget* widget = gtk_menu_item_new_with_mnemonic(label.c_str());
      auto* data = new ItemData{shared, {}, item.standard};
      g_signal_connect_data(widget, "activate", G_CALLBACK(on_standard), data, free_item_data,
                            GConnectFlags{});
      const auto standard = shell::standard_accelerator(item.standard);
      const auto accel = standard ? gdk_accel(*standard) : std::nullopt;
      // No known shortcut for this action: the item is finished without one.
      if (!accel) return widget;
      if (editing_command(item.standard) != nullptr) {
        // The editing keys stay with the web view: it performs them itself in
        // editable content, and the page sees them (a canvas editor's own
        // Ctrl+Z, say). The item only shows its shortcut.
        if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget)); GTK_IS_ACCEL_LABEL(child))
          gtk_accel_label_set_accel(GTK_ACCEL_LABEL(child), accel->key, accel->mods);
      } else {
        // Window-level actions such as Minimize and Quit get a real accelerator in the group, so
        // the key works with the menu closed.
        gtk_widget_add_accelerator(widget, "activate", accels, accel->key, accel->mods,
                                   GTK_ACCEL_VISIBLE);
      }
      return widget;
    }
  }
  // Reached only if the kind holds a value outside the listed cases; a separator keeps the menu
  // intact.
  return gtk_separator_menu_item_new();
}

}  // namespace

// Letters map to lowercase keysyms: "KeyQ" gives GDK_KEY_a + ('Q' - 'A') = GDK_KEY_a + 16, which
// is GDK_KEY_q. "Digit7" gives GDK_KEY_0 + 7.
std::optional<GdkAccel> gdk_accel(const shell::Accelerator& accelerator) {
  const std::string_view key = accelerator.key;
  guint keyval = 0;
  if (key.size() == 4 && key.starts_with("Key") && key[3] >= 'A' && key[3] <= 'Z') {
    keyval = GDK_KEY_a + static_cast<guint>(key[3] - 'A');
  } else if (key.size() == 6 && key.starts_with("Digit") && key[5] >= '0' && key[5] <= '9') {
    keyval = GDK_KEY_0 + static_cast<guint>(key[5] - '0');
  } else if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
    unsigned n = 0;
    for (char c : key.substr(1))
      n = (c >= '0' && c <= '9') ? n * 10 + static_cast<unsigned>(c - '0') : 99;
    if (n >= 1 && n <= 24) keyval = GDK_KEY_F1 + (n - 1);
  } else {
    // The scan runs through the whole table; with no match keyval stays 0.
    for (const KeyName& k : kKeys)
      if (k.name == key) keyval = k.key;
  }
  // None of the branches above yields 0 for a recognised key, so 0 marks an unknown name.
  if (keyval == 0) return std::nullopt;
  unsigned mods = 0;
  if (accelerator.modifiers & shell::kControl) mods |= GDK_CONTROL_MASK;
  if (accelerator.modifiers & shell::kShift) mods |= GDK_SHIFT_MASK;
  // Alt is GDK's MOD1 modifier.
  if (accelerator.modifiers & shell::kAlt) mods |= GDK_MOD1_MASK;
  if (accelerator.modifiers & shell::kSuper) mods |= GDK_SUPER_MASK;
  return GdkAccel{keyval, static_cast<GdkModifierType>(mods)};
}

// Example: "&Open_File" becomes "_Open__File", and "Fish && Chips" becomes "Fish & Chips".
std::string mnemonic_label(std::string_view label) {
  std::string out;
  for (std::size_t i = 0; i < label.size(); ++i) {
    const char c = label[i];
    // A lone "&" at the very end also becomes "_", since no second "&" follows it.
    if (c == '&') {
      if (i + 1 < label.size() && label[i + 1] == '&') {
        out += '&';
        ++i;
      } else {
        out += '_';
      }
    } else if (c == '_') {
      out += "__";
    } else {
      out += c;
    }
  }
  return out;
}

// Shared is held by every ItemData through shared_ptr, so it lives until the last item's handler
// data is freed with the widgets.
GtkWidget* menu_bar_new(const shell::MenuBar& menu, MenuBarTarget target) {
  GtkAccelGroup* accels = gtk_accel_group_new();
  if (target.window != nullptr) gtk_window_add_accel_group(target.window, accels);
  auto shared = std::make_shared<Shared>(Shared{std::move(target)});
  GtkWidget* bar = gtk_menu_bar_new();
  for (const MenuItem& submenu : menu.submenus)
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), build_item(submenu, shared, accels));
  g_object_unref(accels);  // the window (or the menus) hold it
  return bar;
}

}  // namespace zorvane::gtk
