// The menu bar, the tray icon and the clipboard, over the desktop surfaces in native/.

#include "platform/gtk/gtk_platform.h"
#include "platform/gtk/native/clipboard_text.h"
#include "platform/gtk/native/gtk_menu_bar.h"
#include "platform/gtk/native/sni_tray.h"

namespace zorvane::gtk {

void GtkPlatform::install_menu(GtkWin& win) {
  // Any previous bar is destroyed first, so calling this again leaves one bar per window.
  if (win.menu_bar != nullptr) gtk_widget_destroy(win.menu_bar);
  MenuBarTarget target;
  target.window = GTK_WINDOW(win.window);
  target.view = win.view;
  // The sink is checked at each call, since it may be unset when an item is chosen.
  target.on_item = [this](std::string_view id) {
    if (sink_ != nullptr) sink_->on_menu_event(id);
  };
  // The standard Quit item ends the event loop, like any orderly exit.
  target.on_quit = [this] { (void)request_exit(0); };
  // Dereferences app_menu_, so a menu must have been stored before this runs.
  win.menu_bar = menu_bar_new(*app_menu_, std::move(target));
  gtk_box_pack_start(GTK_BOX(win.box), win.menu_bar, FALSE, FALSE, 0);
  gtk_widget_show_all(win.menu_bar);
}

Status GtkPlatform::set_app_menu(const MenuBar& menu) {
  // Stored before the loop because install_menu builds each bar from app_menu_.
  app_menu_ = menu;
  for (auto& [label, win] : windows_) {
    (void)label;
    install_menu(*win);
  }
  return ok();
}

Status GtkPlatform::create_tray(const TrayIconSpec& spec) {
  TrayCallbacks callbacks;
  // The tray's id is copied into the lambda, so each tray reports its menu choices under its own
  // id.
  callbacks.on_menu = [this, id = spec.id](std::string_view item) {
    if (sink_ != nullptr) sink_->on_tray_menu_event(id, item);
  };
  callbacks.on_icon = [this](const TrayIconEvent& event) {
    if (sink_ != nullptr) sink_->on_tray_icon_event(event);
  };
  auto tray = SniTray::create(spec, std::move(callbacks));
  // On failure nothing is added to trays_.
  if (!tray.ok()) return tray.error();
  // trays_ owns each tray; the item stays on the bus as long as its entry does.
  trays_.push_back(std::move(tray.value()));
  return ok();
}

Status GtkPlatform::write_clipboard_text(std::string_view text) {
  return clipboard_write_text(text);
}

void GtkPlatform::read_clipboard_text(std::function<void(Result<std::string>)> done) {
  clipboard_read_text(std::move(done));
}

}  // namespace zorvane::gtk
