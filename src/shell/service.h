#pragma once
// An integration service: set up when the application is built (in
// registration order), told about windows and their events, and given an exit
// step when the event loop ends.

#include <optional>
#include <string_view>

#include "shell/platform.h"
#include "shell/result.h"

namespace zorvane::shell {

class App;

class Service {
 public:
  virtual ~Service() = default;
  virtual std::string_view name() const = 0;
  // A value asks the shell to end the process at once with that exit code
  // (a second launch that handed over to the running copy).
  virtual Result<std::optional<int>> init(App&) { return std::optional<int>(); }
  virtual void on_window_created(App&, std::string_view /*label*/) {}
  virtual void on_window_event(App&, std::string_view /*label*/, const WindowEvent&) {}
  virtual void on_exit(App&) {}
};

}  // namespace zorvane::shell
