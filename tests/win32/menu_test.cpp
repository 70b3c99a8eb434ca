/*
 * Checks that render_menu turns a shell::MenuBar model into a native Win32 menu bar, a map from
 * command ids to plain item ids, a map from command ids to standard actions and an accelerator
 * table. Each test reads the result back through the Win32 menu API and then frees it with
 * destroy_menu. perform_standard is observed by passing record_input in place of the input-sending
 * function, which stores the events in g_sent. Quit is observed through the thread's message queue
 * instead.
 */
#include "platform/win32/menu_render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/text.h"

namespace zorvane::win32 {
namespace {

using shell::MenuItem;
using shell::StandardAction;

// Three submenus mixing plain items with and without shortcuts, a separator and standard items.
// "Bogus+Key" is a shortcut the renderer cannot read, and "Profile & Dashboard" checks that a
// plain label keeps its "&".
shell::MenuBar small_bar() {
  shell::MenuBar bar;
  bar.submenus.push_back(MenuItem::submenu(
      "Zorvane", {MenuItem::plain("m0", "About Zorvane"), MenuItem::separator(),
                  MenuItem::plain("m4", "Settings", "CmdOrCtrl+,"), MenuItem::standard_item(StandardAction::Minimize),
                  MenuItem::standard_item(StandardAction::Quit)}));
  bar.submenus.push_back(MenuItem::submenu(
      "Edit", {MenuItem::standard_item(StandardAction::Undo), MenuItem::standard_item(StandardAction::Copy)}));
  bar.submenus.push_back(MenuItem::submenu("View", {MenuItem::plain("m10", "Toggle Full Screen", "F11"),
                                                    MenuItem::plain("m13", "Zoom In", "CmdOrCtrl+Plus"),
                                                    MenuItem::plain("m99", "Profile & Dashboard", "Bogus+Key")}));
  return bar;
}

// Reads an item's label by position into a zeroed 256-unit buffer, so a failed read gives an empty
// string and longer labels are cut.
std::wstring label_of(HMENU menu, int position) {
  wchar_t text[256] = {};
  GetMenuStringW(menu, static_cast<UINT>(position), text, 256, MF_BYPOSITION);
  return text;
}

TEST(MenuRender, BarMirrorsTheModel) {
  auto rendered = render_menu(small_bar());
  ASSERT_TRUE(rendered.ok()) << rendered.error().message;
  HMENU bar = rendered->bar;
  ASSERT_EQ(GetMenuItemCount(bar), 3);
  EXPECT_EQ(label_of(bar, 0), L"Zorvane");
  EXPECT_EQ(label_of(bar, 2), L"View");

  HMENU app = GetSubMenu(bar, 0);
  ASSERT_EQ(GetMenuItemCount(app), 5);
  EXPECT_EQ(label_of(app, 0), L"About Zorvane");
  EXPECT_EQ(GetMenuState(app, 1, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
  // CmdOrCtrl renders as Ctrl, placed after a tab that separates the shortcut text.
  EXPECT_EQ(label_of(app, 2), L"Settings\tCtrl+,");
  // Standard items get Windows labels: Minimize gains a mnemonic and Ctrl+M, Quit becomes "&Exit",
  // and Undo carries no "&" while Copy does.
  EXPECT_EQ(label_of(app, 3), L"&Minimize\tCtrl+M");
  EXPECT_EQ(label_of(app, 4), L"&Exit");
  HMENU edit = GetSubMenu(bar, 1);
  EXPECT_EQ(label_of(edit, 0), L"Undo\tCtrl+Z");
  EXPECT_EQ(label_of(edit, 1), L"&Copy\tCtrl+C");
  HMENU view = GetSubMenu(bar, 2);
  EXPECT_EQ(label_of(view, 0), L"Toggle Full Screen\tF11");
  // An unreadable shortcut leaves the item without one; the label goes as written.
  EXPECT_EQ(label_of(view, 2), L"Profile & Dashboard");

  // Plain items carry their ids; standard items are native.
  std::vector<std::string> ids;
  // The expected order holds only if iterating `plain` yields the plain items in bar order;
  // standard items do not appear in it.
  for (const auto& [command, id] : rendered->plain) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<std::string>{"m0", "m4", "m10", "m13", "m99"}));
  // Command ids read back from the native menus key into the maps: view position 1 is Zoom In, and
  // app position 4 is Quit.
  EXPECT_EQ(rendered->plain.at(GetMenuItemID(view, 1)), "m13");
  EXPECT_EQ(rendered->standard.at(GetMenuItemID(app, 4)), StandardAction::Quit);
  destroy_menu(*rendered);
}

// Undo and Copy show shortcuts in their labels but get no entries, and "Bogus+Key" is dropped.
// That leaves Settings (Ctrl+, as VK_OEM_COMMA), Minimize (Ctrl+M), F11 and Zoom In (Plus as
// VK_OEM_PLUS).
TEST(MenuRender, AcceleratorTableHoldsPlainShortcutsAndMinimizeOnly) {
  auto rendered = render_menu(small_bar());
  ASSERT_TRUE(rendered.ok());
  ASSERT_NE(rendered->accelerators, nullptr);
  struct Entry {
    BYTE flags;
    WORD key;
    std::string target;
  };
  std::vector<Entry> entries;
  for (const ACCEL& a : rendered->accelerator_entries) {
    // Any command not in `plain` is labelled "standard", so entry 1 only proves it is not a plain
    // item.
    std::string target = rendered->plain.contains(a.cmd) ? rendered->plain.at(a.cmd) : "standard";
    entries.push_back({a.fVirt, a.key, target});
  }
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].target, "m4");
  EXPECT_EQ(entries[0].key, VK_OEM_COMMA);
  EXPECT_EQ(entries[0].flags, FVIRTKEY | FCONTROL);
  EXPECT_EQ(entries[1].target, "standard");  // Minimize, Ctrl+M
  EXPECT_EQ(entries[1].key, 'M');
  EXPECT_EQ(entries[2].target, "m10");
  EXPECT_EQ(entries[2].key, VK_F11);
  EXPECT_EQ(entries[2].flags, FVIRTKEY);
  EXPECT_EQ(entries[3].target, "m13");
  EXPECT_EQ(entries[3].key, VK_OEM_PLUS);
  // A null buffer makes CopyAcceleratorTableW return the entry count, so the created table holds
  // the same four entries.
  EXPECT_EQ(CopyAcceleratorTableW(rendered->accelerators, nullptr, 0), 4);
  destroy_menu(*rendered);
}

// A global, because record_input is passed as a plain function pointer and cannot capture; every
// test clears it before use.
std::vector<INPUT> g_sent;
// Has the shape of SendInput: it checks the element size, copies the events and reports every one
// as sent.
UINT record_input(UINT count, INPUT* inputs, int size) {
  EXPECT_EQ(size, static_cast<int>(sizeof(INPUT)));
  g_sent.assign(inputs, inputs + count);
  return count;
}

TEST(StandardItems, EditingItemsSendFourKeyEvents) {
  struct Case {
    StandardAction action;
    WORD letter;
  };
  const Case cases[] = {{StandardAction::Undo, 'Z'}, {StandardAction::Redo, 'Y'}, {StandardAction::Cut, 'X'},
                        {StandardAction::Copy, 'C'}, {StandardAction::Paste, 'V'}, {StandardAction::SelectAll, 'A'}};
  for (const auto& c : cases) {
    g_sent.clear();
    perform_standard(c.action, nullptr, record_input);
    ASSERT_EQ(g_sent.size(), 4u);
    // The required order is Ctrl down, letter down, letter up, Ctrl up; a key-down event carries
    // no flags.
    const WORD keys[4] = {VK_CONTROL, c.letter, c.letter, VK_CONTROL};
    const DWORD flags[4] = {0, 0, KEYEVENTF_KEYUP, KEYEVENTF_KEYUP};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(g_sent[i].type, static_cast<DWORD>(INPUT_KEYBOARD));
      EXPECT_EQ(g_sent[i].ki.wVk, keys[i]) << i;
      EXPECT_EQ(g_sent[i].ki.dwFlags, flags[i]) << i;
    }
  }
}

TEST(StandardItems, QuitPostsQuitAndSendsNoKeys) {
  g_sent.clear();
  // Quit sends no keys and reaches this thread's queue instead, where PM_REMOVE takes the WM_QUIT
  // with exit code 0 off the queue.
  perform_standard(StandardAction::Quit, nullptr, record_input);
  EXPECT_TRUE(g_sent.empty());
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 0u);
}

}  // namespace
}  // namespace zorvane::win32
