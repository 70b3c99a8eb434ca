#include "shell/bridge.h"

#include "shell/app.h"

namespace zorvane::shell {

void Bridge::handle(PageCall call) {
  if (access_check_) {
    if (auto refusal = access_check_(call)) {
      call.reply(false, *refusal);
      return;
    }
  }
  const CommandFn* command = app_.commands().find(call.command);
  if (command == nullptr) {
    call.reply(false, "Command " + call.command + " not found");
    return;
  }
  Payload args = Payload::bytes();
  if (!call.payload_is_bytes) {
    Json parsed = Json::parse(call.payload, nullptr, /*allow_exceptions=*/false);
    args = Payload::object(parsed.is_discarded() ? Json::object() : std::move(parsed));
  }
  Result<Json> result = (*command)(app_, args);
  if (result.ok())
    call.reply(true, result.value().dump());
  else
    call.reply(false, result.error().message);
}

}  // namespace zorvane::shell
