#include "shell/app.h"
#include "shell/handover.h"
#include "shell/services.h"

namespace zorvane::shell {

Result<std::optional<int>> SingleInstanceService::init(App& app) {
  Platform& platform = app.platform();
  auto cwd = platform.current_dir();
  const std::string text =
      encode_handover(cwd.ok() ? std::string_view(cwd.value()) : std::string_view(),
                      platform.command_line());
  // Hand-overs are handled on the UI thread, one at a time, in arrival order;
  // the later launch is released once its text has been handled.
  HandoverReceiver receiver = [&app, &platform, callback = callback_, gate = gate_](
                                  std::string received, std::function<void()> done) {
    std::lock_guard lock(gate->mutex);
    if (!gate->open) return done();
    const bool queued = platform.post([&app, callback, received = std::move(received), done] {
      Handover handover = decode_handover(received);
      if (callback) callback(app, std::move(handover.args), std::move(handover.cwd));
      done();
    });
    if (!queued) done();
  };
  auto claim =
      platform.claim_single_instance(app.config().identity.identifier, text, std::move(receiver));
  // Without a guard this launch simply goes on as an ordinary instance.
  if (claim.ok() && claim.value()) return std::optional<int>(0);
  return std::optional<int>();
}

void SingleInstanceService::on_exit(App&) {
  std::lock_guard lock(gate_->mutex);
  gate_->open = false;
}

}  // namespace zorvane::shell
