/*
 * Thin helpers that each look up the main window by its label and either act on it or run a script
 * in its page, discarding every returned failure. Navigation, reload and language changes all go
 * through run_script_in_main_window. The always-on-top state is a process-wide atomic shared by
 * the toggle and its readers.
 */
#include "app/main_window.h"

#include <atomic>
#include <string>

namespace zorvane_desktop_lib {

namespace {
// Starts false; toggle_always_on_top and the test reset are its only writers.
std::atomic<bool> g_always_on_top{false};
}

std::optional<Window> find_main_window(App& app) { return app.get_window(kMainWindowLabel); }

void reveal_main_window(App& app) {
  auto window = find_main_window(app);
  if (!window) return;
  (void)window->show();
  (void)window->unminimize();
  (void)window->set_focus();
}

void run_script_in_main_window(App& app, std::string_view script) {
  if (auto window = find_main_window(app)) (void)window->eval(script);
}

std::string navigation_script(std::string_view route) {
  // For the route "/about" this builds window.location.assign('/about').
  std::string script = "window.location.assign('";
  script.append(route);
  script.append("')");
  return script;
}

void navigate_main_window(App& app, std::string_view route) {
  run_script_in_main_window(app, navigation_script(route));
}

void reload_main_window(App& app) { run_script_in_main_window(app, "window.location.reload()"); }

void toggle_full_screen(App& app) {
  auto window = find_main_window(app);
  if (!window) return;
  auto current = window->is_fullscreen();
  // A window that cannot tell is put into full screen.
  const bool target = current.ok() ? !current.value() : true;
  (void)window->set_fullscreen(target);
}

void toggle_always_on_top(App& app) {
  // The flag flips first, window or not; it is never read back from the window.
  const bool target = !g_always_on_top.load();
  g_always_on_top.store(target);
  if (auto window = find_main_window(app)) (void)window->set_always_on_top(target);
}

bool always_on_top_flag() { return g_always_on_top.load(); }
void reset_always_on_top_flag_for_tests() { g_always_on_top.store(false); }

}  // namespace zorvane_desktop_lib
