// The window-state file on any bytes. Whatever it reads, written out and read
// again, gives the same records.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "shell/window_state.h"

using zorvane::fuzz::check;
using namespace zorvane::shell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const WindowStateMap states =
      parse_window_state(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string written = write_window_state(states);
  const WindowStateMap again = parse_window_state(written);
  check(again == states, "window state does not round-trip", written);
  check(write_window_state(again) == written, "window state file not stable", written);
  return 0;
}
