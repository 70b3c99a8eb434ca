#pragma once
// The definition of a window, as the configuration gives it to the shell.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorvane::shell {

enum class Theme { FollowSystem, Light, Dark };
// How the engine treats a page in the background; unset means the engine's default.
enum class BackgroundThrottling { Disabled, Suspend, Throttle };
enum class ScrollBarStyle { Default, FluentOverlay };

struct WindowConfig {
  std::string label;
  bool create = true;
  std::string url;  // absolute start URL
  std::string title;
  double width = 800, height = 600;
  std::optional<double> min_width, min_height, max_width, max_height;
  std::optional<double> x, y;
  bool center = true;
  bool prevent_overflow = false;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool fullscreen = false, maximized = false, visible = true;
  bool decorations = true, shadow = true, transparent = false;
  bool always_on_top = false, always_on_bottom = false;
  bool visible_on_all_workspaces = false, content_protected = false, skip_taskbar = false;
  Theme theme = Theme::FollowSystem;
  bool focus = true, focusable = true;
  bool drag_drop = true;
  std::optional<std::string> user_agent;
  std::string engine_args;
  bool engine_zoom_hotkeys = false;
  bool browser_extensions = false;
  bool incognito = false;
  bool use_https_scheme = false;
  bool devtools = false;
  bool javascript = true;
  bool link_preview = true;
  bool autofill = true;
  std::optional<std::string> background_color;  // "#rrggbb[aa]"; unset: the engine's own
  std::optional<BackgroundThrottling> background_throttling;
  ScrollBarStyle scroll_bar_style = ScrollBarStyle::Default;
  std::optional<std::string> data_directory, data_store_identifier;
  std::optional<std::string> proxy_url;
  std::optional<std::string> parent;  // label of the parent window
  std::optional<std::string> window_class;
  std::vector<std::string> effects;
};

}  // namespace zorvane::shell
