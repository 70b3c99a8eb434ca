/*
 * Turns a clicked menu id into its effect. handle_menu_event copies the action out of the shared
 * MenuActions map under its lock. carry_out then visits the variant and calls the matching window,
 * zoom, opener, recording or page-script helper. The script text comes from language_script and
 * sign_out_script, which are built from fixed script constants.
 */
#include <optional>
#include <type_traits>

#include "app/main_window.h"
#include "app/menu/menu.h"
#include "app/menu/scripts/language_js.h"
#include "app/menu/scripts/sign_out_js.h"
#include "app/record_shortcut.h"
#include "shell/fatal.h"
#include "shell/services.h"

namespace zorvane_desktop_lib::menu {

using zorvane::shell::App;

std::string language_script(std::string_view code) {
  // For the code "fr", the result is kLanguageJs followed by fr').
  std::string script(scripts::kLanguageJs);
  script.append(code);
  script.append("')");
  return script;
}

std::string_view sign_out_script() {
  return scripts::kSignOutJs;
}

namespace {

void carry_out(App& app, const MenuAction& action) {
  std::visit(
      [&app](const auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, Navigate>) {
          navigate_main_window(app, a.route);
        } else if constexpr (std::is_same_v<A, OpenUrl>) {
          (void)app.state<zorvane::shell::Opener>().open_url(a.url);
        } else if constexpr (std::is_same_v<A, SetLanguage>) {
          run_script_in_main_window(app, language_script(a.code));
        } else if constexpr (std::is_same_v<A, ToggleFullscreen>) {
          toggle_full_screen(app);
        } else if constexpr (std::is_same_v<A, Reload>) {
          reload_main_window(app);
        } else if constexpr (std::is_same_v<A, Zoom>) {
          step_zoom(app, a.step);
        } else if constexpr (std::is_same_v<A, ToggleAlwaysOnTop>) {
          toggle_always_on_top(app);
        } else if constexpr (std::is_same_v<A, ToggleRecording>) {
          (void)emit_record_toggle(app);
        } else {
          // This static_assert turns a new MenuAction alternative that has no branch of its own
          // into a compile error, instead of letting it fall into the sign-out branch.
          static_assert(std::is_same_v<A, SignOut>);
          run_script_in_main_window(app, sign_out_script());
        }
      },
      action);
}

}  // namespace

void handle_menu_event(App& app, std::string_view id) {
  auto& actions = app.state<MenuActions>();
  // Look up and copy under the lock; act with no lock held.
  std::optional<MenuAction> action;
  const bool looked_up = actions.lock().with([&](const MenuActionMap& map) {
    if (auto it = map.find(id); it != map.end()) action = it->second;
  });
  // with returns false when the map is poisoned, and that ends the process instead of silently
  // dropping the click.
  if (!looked_up) zorvane::shell::fatal("menu actions poisoned");
  // An id with no entry leaves action empty, and nothing happens.
  if (action) carry_out(app, *action);
}

}  // namespace zorvane_desktop_lib::menu
