#pragma once
// The page-to-native command bridge: every page call is decided and
// dispatched here, on the UI thread, and answered exactly once.

#include <functional>
#include <optional>
#include <string>

#include "shell/commands.h"
#include "shell/platform.h"

namespace zorvane::shell {

class App;

class Bridge {
 public:
  // Decides whether a call may run; returns the refusal text, or nullopt to let it run.
  using AccessCheck = std::function<std::optional<std::string>(const PageCall& call)>;

  explicit Bridge(App& app) : app_(app) {}

  void set_access_check(AccessCheck check) { access_check_ = std::move(check); }
  void handle(PageCall call);

 private:
  App& app_;
  AccessCheck access_check_;
};

}  // namespace zorvane::shell
