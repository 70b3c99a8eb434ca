#pragma once
// A tray (notification-area) icon as plain data, and the events it delivers.

#include <cstdint>
#include <string>
#include <vector>

#include "shell/config.h"
#include "shell/menu_model.h"

namespace zorvane::shell {

// Whether releasing the left button over the icon opens its menu. The right
// button always does.
enum class LeftClickMenu { Off, On };

struct TrayIconSpec {
  std::string id;
  Icon image;  // the tray's own copy
  std::string tooltip;
  // Plain items and separators. Choosing a plain item delivers its id as a
  // tray menu event.
  std::vector<MenuItem> menu;
  LeftClickMenu left_click_menu = LeftClickMenu::Off;
};

enum class MouseButton { Left, Right, Middle };
enum class MouseButtonState { Down, Up };
enum class TrayIconEventKind { Click, DoubleClick, Enter, Move, Leave };

struct TrayIconEvent {
  std::string tray_id;
  TrayIconEventKind kind = TrayIconEventKind::Click;
  MouseButton button = MouseButton::Left;         // Click and DoubleClick
  MouseButtonState state = MouseButtonState::Up;  // Click
  std::int32_t x = 0, y = 0;                      // the cursor, in screen coordinates
};

}  // namespace zorvane::shell
