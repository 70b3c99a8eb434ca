// Saves the state file over and over, alternating two contents, until it is
// killed:  atomic_save_probe PATH
// The first save completes before "ready" is printed.

#include <cstdio>
#include <string>

#include "shell/files.h"
#include "shell/window_state.h"

using namespace zorvane::shell;

namespace {

// A file of many records, big enough that a kill lands inside the write.
std::string content(bool second) {
  WindowStateMap states;
  for (int i = 0; i < 400; ++i) {
    WindowState s;
    s.width = second ? 1000u : 2000u;
    s.x = i;
    states.emplace("window-" + std::to_string(i), s);
  }
  return write_window_state(states);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string path = argv[1];
  const std::string a = content(false), b = content(true);
  if (!replace_file(path, a).ok()) return 1;
  std::puts("ready");
  std::fflush(stdout);
  for (bool second = true;; second = !second) (void)replace_file(path, second ? b : a);
}
