/*
 * Builds a shell App over a FakePlatform with a zoom state at 1.0, one opener service and the
 * configuration from create_config, then runs service initialisation. Opening the main window
 * comes last, so tests start with an empty request log.
 */
#pragma once
// A small fixture: an App over the fake platform with the program's
// configuration and shared state, and (optionally) the main window open.

#include <memory>

#include "app/commands.h"
#include "app/config.h"
#include "app/menu/zoom.h"
#include "platform/fake/fake_platform.h"
#include "shell/app.h"
#include "shell/services.h"

namespace zorvane_test {

enum class MainWindow { Open, Absent };

struct TestApp {
  explicit TestApp(MainWindow main = MainWindow::Open) {
    auto state = std::make_unique<zorvane::shell::StateRegistry>();
    state->manage(std::make_shared<zorvane_desktop_lib::menu::ZoomState>(1.0));
    std::vector<std::unique_ptr<zorvane::shell::Service>> services;
    services.push_back(std::make_unique<zorvane::shell::OpenerService>());
    // value() is taken unchecked, so the fixture relies on create_config succeeding; the same
    // shared Config later supplies the "main" window spec.
    auto config = std::make_shared<zorvane::shell::Config>(zorvane_desktop_lib::create_config().value());
    app = std::make_unique<zorvane::shell::App>(platform, config, std::move(state),
                                                std::move(services),
                                                zorvane_desktop_lib::command_table(), nullptr);
    (void)app->init_services();
    if (main == MainWindow::Open) {
      (void)platform.create_window(*config->window("main"));
      // Clearing the log here leaves only the requests the test itself causes.
      platform.log.clear();
    }
  }
  // Declared before app, so it already exists when the constructor body hands it to App, and it is
  // destroyed only after app.
  zorvane::fake::FakePlatform platform;
  std::unique_ptr<zorvane::shell::App> app;
};

}  // namespace zorvane_test
