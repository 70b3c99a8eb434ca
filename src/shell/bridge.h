#pragma once
// The page-to-native command bridge: every page call is decided and
// dispatched here, on the UI thread, and answered exactly once.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "shell/commands.h"
#include "shell/permissions.h"
#include "shell/platform.h"

namespace zorvane::shell {

class App;

// The answer to one page call. Copies share one flag: the first answer is
// delivered, every later one is dropped, from whatever thread it comes.
class CallReply {
 public:
  using Send = std::function<void(bool ok, std::string body)>;
  explicit CallReply(Send send);

  // A JSON text on success, the error's text otherwise. False when the call
  // had been answered already (nothing is sent then).
  bool send(bool ok, std::string body) const;
  bool operator()(Result<Json> result) const;
  bool answered() const { return state_->done.load(); }

 private:
  struct State {
    std::atomic<bool> done{false};
    Send send;
  };
  std::shared_ptr<State> state_;
};

class Bridge {
 public:
  // Decides whether a call may run, from what the front end reported of it.
  using AccessCheck = std::function<AccessDecision(const PageCall& call)>;
  // A shell operation ("plugin:<area>|<operation>"). It answers through the
  // reply, now or later; the bridge delivers its first answer only.
  using Operation = std::function<void(App& app, const PageCall& call, const Payload& args,
                                       std::function<void(Result<Json>)> reply)>;

  // Decides by the compiled-in permission set, for the configuration's site
  // host and the app shell's local origin.
  explicit Bridge(App& app);

  // Replaces the decision; an empty check refuses every call.
  void set_access_check(AccessCheck check) { access_check_ = std::move(check); }
  void add_operation(std::string name, Operation operation);
  void handle(PageCall call);

 private:
  App& app_;
  AccessCheck access_check_;
  std::map<std::string, Operation, std::less<>> operations_;
};

}  // namespace zorvane::shell
