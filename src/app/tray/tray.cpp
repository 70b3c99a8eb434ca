#include "app/tray/tray.h"

namespace zorvane_desktop_lib::tray {

zorvane::shell::Status build_tray(zorvane::shell::App&) { return zorvane::shell::ok(); }
void install_minimise_to_tray(zorvane::shell::App&) {}

}  // namespace zorvane_desktop_lib::tray
