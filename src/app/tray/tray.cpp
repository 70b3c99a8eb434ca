/*
 * Builds the tray icon with a fixed menu and routes its events. Menu item ids set in build_tray
 * are the strings handle_tray_menu_event compares against. A left-button release on the icon
 * reveals the main window. A listener on the main window hides it once it is minimised. Each
 * action goes through the main-window helpers.
 */
#include "app/tray/tray.h"

#include <vector>

#include "app/main_window.h"
#include "shell/fatal.h"

namespace zorvane_desktop_lib::tray {

using zorvane::shell::App;
using zorvane::shell::MenuItem;
using zorvane::shell::Status;
using zorvane::shell::TrayIconEvent;

namespace {

constexpr std::string_view kStudioRoute = "/studio";

void reveal_and_go_to_studio(App& app) {
  reveal_main_window(app);
  navigate_main_window(app, kStudioRoute);
}

}  // namespace

Status build_tray(App& app) {
  // Renaming an id here without changing the same string in handle_tray_menu_event leaves that
  // item doing nothing.
  std::vector<MenuItem> menu{
      MenuItem::plain("tray-open", "Open Zorvane"), MenuItem::plain("tray-new", "New Project"),
      MenuItem::plain("tray-studio", "Studio"),     MenuItem::separator(),
      MenuItem::plain("tray-quit", "Quit Zorvane"),
  };
  const auto& icon = app.config().default_window_icon;
  // Checked before building the spec, because the spec takes a copy of the icon itself.
  if (!icon) zorvane::shell::fatal("bundled window icon");

  zorvane::shell::TrayIconSpec spec;
  spec.id = std::string(kTrayId);
  spec.image = *icon;
  spec.tooltip = "Zorvane";
  spec.menu = std::move(menu);
  spec.left_click_menu = zorvane::shell::LeftClickMenu::Off;
  return app.create_tray(spec, handle_tray_menu_event, handle_tray_icon_event);
}

void handle_tray_menu_event(App& app, std::string_view item_id) {
  if (item_id == "tray-open") {
    reveal_main_window(app);
  } else if (item_id == "tray-new" || item_id == "tray-studio") {
    reveal_and_go_to_studio(app);
  } else if (item_id == "tray-quit") {
    // If the orderly exit request fails, the process is ended at once instead.
    if (!app.exit(0).ok()) app.exit_now(0);
  }
}

void handle_tray_icon_event(App& app, const TrayIconEvent& event) {
  if (event.kind == zorvane::shell::TrayIconEventKind::Click &&
      event.button == zorvane::shell::MouseButton::Left &&
      event.state == zorvane::shell::MouseButtonState::Up)
    reveal_main_window(app);
}

void install_minimise_to_tray(App& app) {
  auto window = find_main_window(app);
  if (!window) return;
  app.listen_window(window->label(),
                    [window = *window](const zorvane::shell::WindowEvent& event) mutable {
                      if (event.kind != zorvane::shell::WindowEventKind::Resized) return;
                      auto minimized = window.is_minimized();
                      if (minimized.ok() && minimized.value()) (void)window.hide();
                    });
}

}  // namespace zorvane_desktop_lib::tray
