/*
 * Turns the core's menu model into a Win32 menu bar plus an accelerator table, along with maps
 * from command ids back to items. Builder walks the model recursively, numbering plain items
 * upward from kFirstPlainCommand and placing each standard item at kFirstStandardCommand plus its
 * enum value, while collecting ACCEL entries. render_menu then builds the table from those
 * entries. On any failure everything built so far is destroyed. perform_standard later carries out
 * a standard item through window calls or a synthesised Ctrl keystroke.
 */
#include "platform/win32/menu_render.h"

#include "platform/win32/keys.h"
#include "platform/win32/text.h"

namespace zorvane::win32 {

namespace {

struct Builder {
  RenderedMenu& out;
  // Counts up once per plain item in model order across all submenus: the first gets 0x1000, the
  // second 0x1001.
  UINT next_plain = kFirstPlainCommand;

  void add_accelerator(const shell::Accelerator& accel, UINT command) {
    const std::optional<UINT> vk = virtual_key(accel.key);
    // A shortcut whose key has no virtual key still appears in the label but is left out of the
    // table.
    if (!vk) return;
    out.accelerator_entries.push_back(
        ACCEL{accelerator_flags(accel.modifiers), static_cast<WORD>(*vk), static_cast<WORD>(command)});
  }

  shell::Status append(HMENU menu, const shell::MenuItem& item) {
    switch (item.kind) {
      case shell::MenuItemKind::Separator:
        if (!AppendMenuW(menu, MF_SEPARATOR, 0, nullptr)) return os_error(GetLastError());
        return shell::ok();
      case shell::MenuItemKind::Plain: {
        const UINT command = next_plain++;
        std::string label = item.label;
        if (item.accelerator) {
          label += "\t" + item.accelerator->display_text();
          add_accelerator(*item.accelerator, command);
        }
        if (!AppendMenuW(menu, MF_STRING, command, widen(label).c_str())) return os_error(GetLastError());
        out.plain.emplace(command, item.id);
        return shell::ok();
      }
      case shell::MenuItemKind::Standard: {
        const UINT command = kFirstStandardCommand + static_cast<UINT>(item.standard);
        std::string label(shell::standard_label(item.standard));
        if (auto accel = shell::standard_accelerator(item.standard)) {
          label += "\t" + accel->display_text();
          if (item.standard == shell::StandardAction::Minimize) add_accelerator(*accel, command);
        }
        if (!AppendMenuW(menu, MF_STRING, command, widen(label).c_str())) return os_error(GetLastError());
        out.standard.emplace(command, item.standard);
        return shell::ok();
      }
      case shell::MenuItemKind::Submenu: {
        HMENU sub = CreatePopupMenu();
        if (!sub) return os_error(GetLastError());
        for (const auto& child : item.items) {
          // When a child fails, this popup is destroyed here because it is not yet attached to a
          // parent; once appended with MF_POPUP, it is freed along with the bar.
          if (shell::Status s = append(sub, child); !s.ok()) {
            DestroyMenu(sub);
            return s;
          }
        }
        if (!AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), widen(item.label).c_str())) {
          const DWORD code = GetLastError();
          DestroyMenu(sub);
          return os_error(code);
        }
        return shell::ok();
      }
    }
    return shell::ok();
  }
};

}  // namespace

shell::Result<RenderedMenu> render_menu(const shell::MenuBar& menu) {
  RenderedMenu out;
  out.bar = CreateMenu();
  if (!out.bar) return os_error(GetLastError());
  Builder builder{out};
  for (const auto& submenu : menu.submenus) {
    if (shell::Status s = builder.append(out.bar, submenu); !s.ok()) {
      // destroy_menu frees the bar together with every popup already attached to it.
      destroy_menu(out);
      return s.error();
    }
  }
  // With no entries, accelerators stays nullptr, because no empty table is created.
  if (!out.accelerator_entries.empty()) {
    out.accelerators =
        CreateAcceleratorTableW(out.accelerator_entries.data(), static_cast<int>(out.accelerator_entries.size()));
    if (!out.accelerators) {
      const DWORD code = GetLastError();
      destroy_menu(out);
      return os_error(code);
    }
  }
  return out;
}

void destroy_menu(RenderedMenu& menu) {
  if (menu.accelerators) DestroyAcceleratorTable(menu.accelerators);
  if (menu.bar) DestroyMenu(menu.bar);
  // Clearing both handles makes a second destroy_menu call do nothing.
  menu.accelerators = nullptr;
  menu.bar = nullptr;
}

std::array<INPUT, 4> ctrl_keystroke(WORD virtual_key) {
  std::array<INPUT, 4> inputs{};
  const WORD keys[4] = {VK_CONTROL, virtual_key, virtual_key, VK_CONTROL};
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    inputs[i].type = INPUT_KEYBOARD;
    inputs[i].ki.wVk = keys[i];
    // Events 0 and 1 press Ctrl and the key; events 2 and 3 release the key and then Ctrl.
    inputs[i].ki.dwFlags = (i < 2) ? 0 : KEYEVENTF_KEYUP;
  }
  return inputs;
}

WORD standard_keystroke(shell::StandardAction action) {
  switch (action) {
    case shell::StandardAction::Undo:
      return 'Z';
    case shell::StandardAction::Redo:
      return 'Y';
    case shell::StandardAction::Cut:
      return 'X';
    case shell::StandardAction::Copy:
      return 'C';
    case shell::StandardAction::Paste:
      return 'V';
    case shell::StandardAction::SelectAll:
      return 'A';
    case shell::StandardAction::Minimize:
    case shell::StandardAction::Quit:
      return 0;
  }
  return 0;
}

void perform_standard(shell::StandardAction action, HWND window, SendInputFn send) {
  // Only the editing actions reach send; an action whose keystroke is 0 sends nothing.
  if (action == shell::StandardAction::Minimize) {
    ShowWindow(window, SW_MINIMIZE);
  } else if (action == shell::StandardAction::Quit) {
    PostQuitMessage(0);
  } else if (WORD key = standard_keystroke(action)) {
    std::array<INPUT, 4> inputs = ctrl_keystroke(key);
    send(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  }
}

}  // namespace zorvane::win32
