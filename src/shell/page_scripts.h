#pragma once
// The scripts every page of a window receives at document start (top frame):
// the global API object, then alert/confirm, the link-click opener and the
// Notification replacement. The front end injects them as given.

#include <string_view>

namespace zorvane::shell {

std::string_view page_init_script();

}  // namespace zorvane::shell
