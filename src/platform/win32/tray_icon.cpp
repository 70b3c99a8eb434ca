/*
 * Builds a notification-area icon from RGBA pixels and manages its entry. TrayIcon makes its HICON
 * at construction, places the entry with Shell_NotifyIconW under its owner window and uid, turns
 * the owner's kTrayMessage notifications into events, and pops up the context menu described by
 * its spec. Construction does not touch the shell; only after add has succeeded does the
 * destructor remove the entry. The owner decides from translate's result whether to call
 * track_menu.
 */
#include "platform/win32/tray_icon.h"

#include <cstring>
#include <vector>

#include "platform/win32/text.h"

namespace zorvane::win32 {

HICON icon_from_rgba(const shell::Icon& image) {
  // Rejects empty images and any buffer that is not exactly width*height*4 bytes; a 16x16 icon
  // needs 1024.
  if (image.width == 0 || image.height == 0 || image.rgba.size() != std::size_t{image.width} * image.height * 4)
    return nullptr;
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = static_cast<LONG>(image.width);
  header.bV5Height = -static_cast<LONG>(image.height);  // top-down rows
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  // The screen DC is only needed to create the section and is released straight away.
  HDC dc = GetDC(nullptr);
  HBITMAP color = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, dc);
  if (!color) return nullptr;
  auto* out = static_cast<std::uint8_t*>(bits);
  // With the masks above, blue sits in each pixel's lowest byte, so red and blue swap places and
  // alpha is copied unchanged.
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {  // RGBA -> BGRA
    out[i] = image.rgba[i + 2];
    out[i + 1] = image.rgba[i + 1];
    out[i + 2] = image.rgba[i];
    out[i + 3] = image.rgba[i + 3];
  }
  // ICONINFO takes a mask bitmap alongside the colour one, so a one-bit bitmap of the same size is
  // created for it.
  HBITMAP mask = CreateBitmap(static_cast<int>(image.width), static_cast<int>(image.height), 1, 1, nullptr);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = color;
  info.hbmMask = mask;
  HICON icon = CreateIconIndirect(&info);
  // The system copies the bitmaps into the icon, so both are deleted whether or not the icon was
  // made.
  DeleteObject(color);
  if (mask) DeleteObject(mask);
  return icon;
}

TrayIcon::TrayIcon(HWND owner, UINT uid, shell::TrayIconSpec spec)
    : owner_(owner), uid_(uid), spec_(std::move(spec)), icon_(icon_from_rgba(spec_.image)) {}

TrayIcon::~TrayIcon() {
  // Only an entry that add placed is deleted; the icon handle is destroyed either way.
  if (added_) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = owner_;
    data.uID = uid_;
    Shell_NotifyIconW(NIM_DELETE, &data);
  }
  if (icon_) DestroyIcon(icon_);
}

std::wstring TrayIcon::tooltip() const {
  std::wstring tip = widen(spec_.tooltip);
  // The capacity of szTip in UTF-16 units, less one for the NUL; longer tooltips are cut to that
  // length.
  constexpr std::size_t kMax = sizeof(NOTIFYICONDATAW::szTip) / sizeof(wchar_t) - 1;
  if (tip.size() > kMax) tip.resize(kMax);
  return tip;
}

shell::Status TrayIcon::add() {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = owner_;
  data.uID = uid_;
  // NIF_ICON is set only when the pixels produced an icon, so a failed conversion still adds the
  // entry with its tooltip and callback message.
  data.uFlags = NIF_MESSAGE | NIF_TIP | (icon_ ? NIF_ICON : 0);
  data.uCallbackMessage = kTrayMessage;
  data.hIcon = icon_;
  const std::wstring tip = tooltip();
  // Copies the terminator too; tooltip() keeps the length at least one below the array's capacity.
  std::memcpy(data.szTip, tip.c_str(), (tip.size() + 1) * sizeof(wchar_t));
  if (!Shell_NotifyIconW(NIM_ADD, &data)) {
    // After a task-bar restart the old entry may linger: modify it instead.
    if (!Shell_NotifyIconW(NIM_MODIFY, &data)) return shell::Error("failed to add the tray icon");
  }
  added_ = true;
  return shell::ok();
}

// The position is the cursor's at translation time; an unlisted mouse message leaves icon empty
// and open_menu false.
TrayIcon::Event TrayIcon::translate(LPARAM lparam) const {
  Event out;
  shell::TrayIconEvent event;
  event.tray_id = spec_.id;
  POINT cursor{};
  GetCursorPos(&cursor);
  event.x = cursor.x;
  event.y = cursor.y;
  auto click = [&](shell::MouseButton button, shell::MouseButtonState state) {
    event.kind = shell::TrayIconEventKind::Click;
    event.button = button;
    event.state = state;
    out.icon = event;
  };
  auto double_click = [&](shell::MouseButton button) {
    event.kind = shell::TrayIconEventKind::DoubleClick;
    event.button = button;
    out.icon = event;
  };
  switch (LOWORD(lparam)) {
    case WM_LBUTTONDOWN:
      click(shell::MouseButton::Left, shell::MouseButtonState::Down);
      break;
    case WM_LBUTTONUP:
      click(shell::MouseButton::Left, shell::MouseButtonState::Up);
      // A left release opens the menu only when the spec asks for it; a right release always does.
      out.open_menu = spec_.left_click_menu == shell::LeftClickMenu::On;
      break;
    case WM_RBUTTONDOWN:
      click(shell::MouseButton::Right, shell::MouseButtonState::Down);
      break;
    case WM_RBUTTONUP:
      click(shell::MouseButton::Right, shell::MouseButtonState::Up);
      out.open_menu = true;
      break;
    case WM_MBUTTONDOWN:
      click(shell::MouseButton::Middle, shell::MouseButtonState::Down);
      break;
    case WM_MBUTTONUP:
      click(shell::MouseButton::Middle, shell::MouseButtonState::Up);
      break;
    case WM_LBUTTONDBLCLK:
      double_click(shell::MouseButton::Left);
      break;
    case WM_RBUTTONDBLCLK:
      double_click(shell::MouseButton::Right);
      break;
    case WM_MBUTTONDBLCLK:
      double_click(shell::MouseButton::Middle);
      break;
    case WM_MOUSEMOVE:
      event.kind = shell::TrayIconEventKind::Move;
      out.icon = event;
      break;
    default:
      break;
  }
  return out;
}

std::optional<std::string> TrayIcon::track_menu() const {
  HMENU menu = CreatePopupMenu();
  if (!menu) return std::nullopt;
  std::vector<std::string> ids;
  for (const auto& item : spec_.menu) {
    if (item.kind == shell::MenuItemKind::Separator) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else if (item.kind == shell::MenuItemKind::Plain) {
      ids.push_back(item.id);
      // Command ids are 1-based positions in ids, leaving 0 for no choice; separators take no id
      // and items of other kinds are skipped.
      AppendMenuW(menu, MF_STRING, ids.size(), widen(item.label).c_str());
    }
  }
  POINT cursor{};
  GetCursorPos(&cursor);
  // The owner must be in front, or the menu does not close when the user clicks elsewhere.
  SetForegroundWindow(owner_);
  // TPM_RETURNCMD returns the chosen id instead of posting WM_COMMAND, and TPM_NONOTIFY keeps the
  // menu's notifications away from the owner.
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                                       cursor.x, cursor.y, 0, owner_, nullptr));
  PostMessageW(owner_, WM_NULL, 0, 0);
  DestroyMenu(menu);
  // 0 means the menu was dismissed; otherwise id 3 maps to ids[2].
  if (chosen == 0 || chosen > ids.size()) return std::nullopt;
  return ids[chosen - 1];
}

}  // namespace zorvane::win32
