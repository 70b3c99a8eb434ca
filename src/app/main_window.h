#pragma once
// Operations on the main window and its page. All of them are fire-and-forget:
// failures of window and web-view calls are dropped, and with no main window
// they do nothing.

#include <optional>
#include <string_view>

#include "shell/app.h"

namespace zorvane_desktop_lib {

using zorvane::shell::App;
using zorvane::shell::Window;

inline constexpr std::string_view kMainWindowLabel = "main";

std::optional<Window> find_main_window(App& app);
// Show, unminimise, focus, in this order; each failure ignored.
void reveal_main_window(App& app);
void run_script_in_main_window(App& app, std::string_view script);
// The route is inserted verbatim: callers pass only constant routes and links
// that passed the deep-link character rule.
void navigate_main_window(App& app, std::string_view route);
void reload_main_window(App& app);
void toggle_full_screen(App& app);
void toggle_always_on_top(App& app);

// The script navigate_main_window runs for a route.
std::string navigation_script(std::string_view route);
// The always-on-top flag as last requested (process-wide, starts off).
bool always_on_top_flag();
void reset_always_on_top_flag_for_tests();

}  // namespace zorvane_desktop_lib
