#include "shell/bridge.h"

#include "shell/app.h"
#include "shell/local_origin.h"

namespace zorvane::shell {

CallReply::CallReply(Send send) : state_(std::make_shared<State>()) {
  state_->send = std::move(send);
}

bool CallReply::send(bool ok, std::string body) const {
  if (state_->done.exchange(true)) return false;
  if (state_->send) state_->send(ok, std::move(body));
  return true;
}

bool CallReply::operator()(Result<Json> result) const {
  if (result.ok()) return send(true, result.value().dump());
  return send(false, result.error().message);
}

Bridge::Bridge(App& app) : app_(app) {
  // Built once: the remote patterns are compiled here, not per call.
  auto permissions = std::make_shared<const Permissions>(app.config().site_host, kLocalOrigin);
  access_check_ = [permissions](const PageCall& call) { return permissions->decide(call); };
}

void Bridge::add_operation(std::string name, Operation operation) {
  operations_.insert_or_assign(std::move(name), std::move(operation));
}

void Bridge::handle(PageCall call) {
  const CallReply reply(std::move(call.reply));
  call.reply = nullptr;

  // The decision reads only what the front end reported: the window's label,
  // the frame's URL and whether it is the top-level frame; never the payload.
  AccessDecision decision =
      access_check_ ? access_check_(call) : AccessDecision{not_allowed_error(call.command), {}};
  if (decision.refusal) {
    reply.send(false, std::move(*decision.refusal));
    return;
  }

  Payload args = Payload::bytes();
  if (!call.payload_is_bytes) {
    Json parsed = Json::parse(call.payload, nullptr, /*allow_exceptions=*/false);
    args = Payload::object(parsed.is_discarded() ? Json::object() : std::move(parsed));
  }
  args.scope = std::move(decision.scope);

  if (auto op = operations_.find(call.command); op != operations_.end()) {
    // Copy: the operation may register others while it runs.
    Operation operation = op->second;
    operation(app_, call, args, [reply](Result<Json> result) { reply(std::move(result)); });
    return;
  }
  const CommandFn* command = app_.commands().find(call.command);
  if (command == nullptr) {
    reply.send(false, not_found_error(call.command));
    return;
  }
  reply((*command)(app_, args));
}

}  // namespace zorvane::shell
