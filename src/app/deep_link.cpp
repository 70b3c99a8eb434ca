#include "app/deep_link.h"

#include "app/main_window.h"

namespace zorvane_desktop_lib {

void handle_second_instance(zorvane::shell::App& app, std::vector<std::string>, std::string) {
  reveal_main_window(app);
}

void wire_deep_links(zorvane::shell::App& app) {
  (void)app.listen(kNewUrlEvent, [](std::string_view) {});
}

}  // namespace zorvane_desktop_lib
