#include "app/menu/menu.h"

namespace zorvane_desktop_lib::menu {

zorvane::shell::Status build_menu(zorvane::shell::App&) { return zorvane::shell::ok(); }

}  // namespace zorvane_desktop_lib::menu
