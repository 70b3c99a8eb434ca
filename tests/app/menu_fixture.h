/*
 * Builds a shell App over a FakePlatform for the menu and tray tests. Fixture resets the
 * always-on-top flag, registers ZoomState at 1.0 and, unless told not to, an OpenerService, then
 * runs init_services. It creates the main window only when asked and clears the log, so each
 * test's log starts empty. The platform member is declared before app, so app is destroyed first.
 */
#pragma once
// A small application over the fake platform for the menu and tray tests:
// one main window (open or not), a 2x1 window icon (or none), ZoomState and,
// unless told otherwise, the opener.

#include <memory>

#include "app/main_window.h"
#include "app/menu/zoom.h"
#include "platform/fake/fake_platform.h"
#include "shell/app.h"
#include "shell/services.h"

namespace menu_test {

enum class Window { Open, Absent };
enum class WindowIcon { Bundled, Missing };
enum class Opener { Registered, Missing };

inline zorvane::shell::Icon small_icon() {
  return {2, 1, {0xff, 0x00, 0x00, 0xff, 0x00, 0x80, 0xff, 0x40}};
}

// Sets an identity and one window labelled main; the icon is set only for Bundled and left unset
// otherwise.
inline zorvane::shell::Config small_config(WindowIcon icon = WindowIcon::Bundled) {
  zorvane::shell::Config config;
  config.identity = {"Zorvane", "1.0.0", "app.zorvane.desktop"};
  zorvane::shell::WindowConfig main;
  main.label = "main";
  main.url = "https://zorvane.app/login";
  config.windows.push_back(main);
  if (icon == WindowIcon::Bundled) config.default_window_icon = small_icon();
  return config;
}

struct Fixture {
  explicit Fixture(Window window = Window::Open, WindowIcon icon = WindowIcon::Bundled,
                   Opener opener = Opener::Registered) {
    zorvane_desktop_lib::reset_always_on_top_flag_for_tests();
    auto state = std::make_unique<zorvane::shell::StateRegistry>();
    state->manage(std::make_shared<zorvane_desktop_lib::menu::ZoomState>(1.0));
    std::vector<std::unique_ptr<zorvane::shell::Service>> services;
    if (opener == Opener::Registered)
      services.push_back(std::make_unique<zorvane::shell::OpenerService>());
    auto config = std::make_shared<zorvane::shell::Config>(small_config(icon));
    app = std::make_unique<zorvane::shell::App>(platform, config, std::move(state),
                                                std::move(services), zorvane::shell::CommandTable{},
                                                nullptr);
    (void)app->init_services();
    // Window::Absent skips this and leaves the test with no main window; the log is cleared
    // afterwards so setup requests never show up in expectations.
    if (window == Window::Open) (void)platform.create_window(config->windows.front());
    platform.log.clear();
  }

  // Meaningful only when the main window was opened.
  zorvane::fake::FakeWindow& main() { return *platform.window("main"); }

  zorvane::fake::FakePlatform platform;
  std::unique_ptr<zorvane::shell::App> app;
};

}  // namespace menu_test
