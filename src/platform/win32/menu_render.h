#pragma once
// The core's menu model as a Win32 menu bar and accelerator table, and the
// native behaviour of the standard items.

#include <array>
#include <map>
#include <string>

#include <windows.h>

#include "shell/menu_model.h"
#include "shell/result.h"

namespace zorvane::win32 {

// Command ids of plain items start here; standard items use their own block.
inline constexpr UINT kFirstPlainCommand = 0x1000;
inline constexpr UINT kFirstStandardCommand = 0xE000;

struct RenderedMenu {
  HMENU bar = nullptr;
  HACCEL accelerators = nullptr;  // nullptr when no item has a shortcut
  std::map<UINT, std::string> plain;                    // command id -> the item's id
  std::map<UINT, shell::StandardAction> standard;       // command id -> standard item
  std::vector<ACCEL> accelerator_entries;               // what `accelerators` holds
};

// Builds the menu bar. The label of an item with a shortcut gets a tab and
// the shortcut's text, as Win32 menus show it. The accelerator table holds
// the shortcuts of plain items and of Minimize; the editing items' shortcuts
// are the focused control's own keys and are only shown, since translating
// them would feed the synthesised keystroke back into the table.
shell::Result<RenderedMenu> render_menu(const shell::MenuBar& menu);
void destroy_menu(RenderedMenu& menu);

// A keystroke as four synthesised events: Ctrl down, key down, key up, Ctrl up.
std::array<INPUT, 4> ctrl_keystroke(WORD virtual_key);

// The letter an editing item sends with Ctrl (Z, Y, X, C, V, A); 0 for others.
WORD standard_keystroke(shell::StandardAction action);

using SendInputFn = UINT (*)(UINT, INPUT*, int);

// Carries out a standard item for `window`: editing items send their
// keystroke, Minimize minimises the window, Quit posts WM_QUIT.
void perform_standard(shell::StandardAction action, HWND window, SendInputFn send = ::SendInput);

}  // namespace zorvane::win32
