#pragma once
// A native menu as plain data: the core builds it, a front end renders it.
//
// Plain items carry the program's own id and deliver it as a menu event when
// chosen. Separators, standard items and submenus carry no id of the
// program's: the front end names them as it likes, and a standard item acts
// natively without delivering any event.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shortcut.h"

namespace zorvane::shell {

// A menu shortcut: modifier bits (shell/shortcut.h) and one key.
//
// Keys are named like the physical key codes of the page's keyboard events
// ("KeyN", "Digit0", "F11", "Comma", "Minus", "Equal", "Period", "Slash",
// "Semicolon", "Quote", "Backquote", "BracketLeft", "BracketRight",
// "Backslash", "Space", "Tab", "Enter", "Escape", "Backspace", "Delete",
// "Insert", "Home", "End", "PageUp", "PageDown", "ArrowUp", "ArrowDown",
// "ArrowLeft", "ArrowRight"), with one addition: "Plus", the key that types
// "+" (the keysym plus on X11, VK_OEM_PLUS on Windows).
struct Accelerator {
  std::uint32_t modifiers = 0;
  std::string key;

  // The text a menu shows next to its label, e.g. "Ctrl+N", "Ctrl++", "F11".
  std::string display_text() const;
  friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

// Parses the textual form: modifiers and a key joined by "+", e.g.
// "CmdOrCtrl+,", "F11", "CmdOrCtrl+Plus", "CmdOrCtrl+-", "Shift+Alt+K".
// Names are case-insensitive; "CmdOrCtrl" (and "CommandOrControl") is the
// Control key here. Text it cannot read gives nullopt.
std::optional<Accelerator> parse_accelerator(std::string_view text);

// The menu facility's own items, with their own labels and shortcuts.
enum class StandardAction { Undo, Redo, Cut, Copy, Paste, SelectAll, Minimize, Quit };

// The label the facility shows ("&" marks the access key): "Undo", "Redo",
// "Cu&t", "&Copy", "&Paste", "Select &All", "&Minimize", "&Exit".
std::string_view standard_label(StandardAction action);
// Ctrl+Z, Ctrl+Y, Ctrl+X, Ctrl+C, Ctrl+V, Ctrl+A, Ctrl+M; Quit has none.
std::optional<Accelerator> standard_accelerator(StandardAction action);

enum class MenuItemKind { Plain, Separator, Standard, Submenu };

struct MenuItem {
  MenuItemKind kind = MenuItemKind::Plain;
  std::string id;     // Plain: the id its menu events carry. Empty otherwise.
  std::string label;  // Plain and Submenu: handed to the facility unchanged, never escaped.
  // Plain: the shortcut as written, and as parsed (nullopt: no shortcut).
  std::string accelerator_text;
  std::optional<Accelerator> accelerator;
  StandardAction standard = StandardAction::Undo;  // Standard only
  std::vector<MenuItem> items;                     // Submenu only

  static MenuItem plain(std::string id, std::string label, std::string_view accelerator = {});
  static MenuItem separator();
  static MenuItem standard_item(StandardAction action);
  static MenuItem submenu(std::string label, std::vector<MenuItem> items = {});
};

// The application menu: its submenus, left to right.
struct MenuBar {
  std::vector<MenuItem> submenus;
};

}  // namespace zorvane::shell
