#pragma once
// The saved state of a window, and the file that keeps one record per window
// label.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace zorvane::shell {

// Fields in file order. Sizes are inner sizes and positions outer positions,
// both in physical pixels; prev_x/prev_y are the position before the last move.
struct WindowState {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t prev_x = 0;
  std::int32_t prev_y = 0;
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;

  bool operator==(const WindowState&) const = default;
  // The default record stands for "nothing saved".
  bool is_default() const { return *this == WindowState{}; }
};

using WindowStateMap = std::map<std::string, WindowState, std::less<>>;

// Reads the file's content. Members may come in any order and unknown ones
// are ignored; all ten are required, each once, with its type and range; a
// record may also be an array of the ten values in field order. Any
// violation anywhere makes the whole file count as empty.
WindowStateMap parse_window_state(std::string_view text);

// The file's content: two-space indentation, one member per line, ": "
// between name and value, fields in order, no final newline; "{}" when empty.
std::string write_window_state(const WindowStateMap& states);

}  // namespace zorvane::shell
