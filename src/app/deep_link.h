#pragma once
// Links of the program's URL scheme, and hand-overs from later launches.

#include <string>
#include <string_view>
#include <vector>

#include "shell/app.h"

namespace zorvane_desktop_lib {

inline constexpr std::string_view kNewUrlEvent = "deep-link://new-url";

// The hand-over from a later launch: reveal the window, forward scheme links.
void handle_second_instance(zorvane::shell::App& app, std::vector<std::string> args,
                            std::string cwd);
// The setup step's deep-link work: the native listener, then the start-up links.
void wire_deep_links(zorvane::shell::App& app);

}  // namespace zorvane_desktop_lib
