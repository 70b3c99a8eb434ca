#pragma once
// A tray icon spoken over D-Bus: a StatusNotifierItem with its menu as a
// com.canonical.dbusmenu object, registered with the desktop's
// org.kde.StatusNotifierWatcher.
//
// The item owns the bus name "org.kde.StatusNotifierItem-<pid>-<n>" and
// exports /StatusNotifierItem and /MenuBar. It registers whenever a watcher
// owns its name: at start, and again each time a watcher (re)appears, as
// after a restart of the panel.
//
// While no watcher is on the bus, the icon is shown as a GtkStatusIcon
// instead: an XEmbed icon in a system tray that follows the freedesktop
// system-tray protocol, with the same tooltip, left click and menu. Without
// such a tray either, nothing is shown and the program runs on; the item
// still registers as soon as a watcher arrives.

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"
#include "shell/tray_model.h"

namespace zorvane::gtk {

struct TrayCallbacks {
  // A plain item of the menu was chosen, with its id.
  std::function<void(std::string_view item_id)> on_menu;
  // A click over the icon. Activate (a left click) gives Left Down then Left
  // Up, SecondaryActivate the same with Middle, ContextMenu with Right.
  std::function<void(const shell::TrayIconEvent&)> on_icon;
};

class SniTray {
 public:
  // Starts the item on the session bus. An error only when there is neither
  // a session bus nor a display to show anything on.
  static shell::Result<std::unique_ptr<SniTray>> create(shell::TrayIconSpec spec,
                                                        TrayCallbacks callbacks);
  ~SniTray();
  SniTray(const SniTray&) = delete;
  SniTray& operator=(const SniTray&) = delete;

  // Whether a watcher has accepted the item.
  bool registered() const { return registered_; }
  // The bus name the item is known by (empty without a bus).
  const std::string& bus_name() const { return bus_name_; }

  struct Impl;

 private:
  SniTray() = default;

  shell::TrayIconSpec spec_;
  TrayCallbacks callbacks_;
  GDBusConnection* bus_ = nullptr;
  std::string bus_name_;
  unsigned item_object_ = 0, menu_object_ = 0, watch_ = 0;
  bool registered_ = false;
  // Bumped on every (re)registration attempt; late answers of older ones are dropped.
  std::shared_ptr<unsigned> generation_ = std::make_shared<unsigned>(0);
  GtkStatusIcon* fallback_ = nullptr;
  GtkWidget* popup_ = nullptr;  // the menu shown on ContextMenu and by the fallback
};

// The icon's pixels as a StatusNotifierItem pixmap: ARGB32 in network byte
// order (A, R, G, B per pixel). Empty when the icon's size and data disagree.
std::vector<std::uint8_t> argb32_network_order(const shell::Icon& icon);

// A label for dbusmenu, where "_" marks an access key: a literal "_" is doubled.
std::string dbusmenu_label(std::string_view label);

}  // namespace zorvane::gtk
