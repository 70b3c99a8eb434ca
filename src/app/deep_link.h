#pragma once
// Links of the program's URL scheme, and hand-overs from later launches.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/app.h"

namespace zorvane_desktop_lib {

inline constexpr std::string_view kNewUrlEvent = "deep-link://new-url";
// The longest route a link may carry, in bytes.
inline constexpr std::size_t kMaxRouteBytes = 2048;

// The route of a link of the form "zorvane://p/..." (or ".../P/..."), when
// it passes the character rule; empty otherwise.
std::optional<std::string_view> deep_link_route(std::string_view link);
// Reveals the main window and opens the link's route; a link that fails the
// rules, or a missing main window, changes nothing.
void handle_deep_link(zorvane::shell::App& app, std::string_view link);

// The hand-over from a later launch: reveal the window, forward scheme links.
void handle_second_instance(zorvane::shell::App& app, std::vector<std::string> args,
                            std::string cwd);
// The setup step's deep-link work: the native listener, then the start-up links.
void wire_deep_links(zorvane::shell::App& app);

}  // namespace zorvane_desktop_lib
