#pragma once
// The menu bar: its tree, the actions behind its items, and their dispatch.

#include <string>
#include <string_view>

#include "app/menu/menu_action.h"
#include "shell/app.h"
#include "shell/menu_model.h"

namespace zorvane_desktop_lib::menu {

// A menu bar under construction: the actions so far and the next id number.
struct MenuBuild {
  MenuActionMap actions;
  unsigned next_id = 0;
};

// Creates one plain item: takes the next id ("m0", "m1", ...), records
// id -> action, and appends an item with that id, label and shortcut text to
// the submenu. A shortcut text that cannot be parsed leaves the item without
// a shortcut.
void add_action_item(MenuBuild& build, zorvane::shell::MenuItem& submenu, std::string label,
                     MenuAction action, std::string_view accelerator = {});

// The twelve submenus of the menu bar, in order.
zorvane::shell::MenuBar menu_tree(MenuBuild& build);

// Builds the menu bar, installs it as the application menu, then registers
// MenuActions and the menu event handler. When the menu cannot be installed,
// nothing is registered and the error is returned.
zorvane::shell::Status build_menu(zorvane::shell::App& app);

// Carries out the action of a menu-bar item. Ids without an action are
// ignored. Fatal when MenuActions is missing or poisoned.
void handle_menu_event(zorvane::shell::App& app, std::string_view id);

// The page script that switches the site to a language; the code is inserted
// verbatim (callers pass only the menu's constant codes).
std::string language_script(std::string_view code);
// The page script that signs the user out and ends on /login.
std::string_view sign_out_script();

}  // namespace zorvane_desktop_lib::menu
