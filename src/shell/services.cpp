/*
 * Registers an Opener as application state; an empty result lets startup continue.
 */
#include "shell/services.h"

#include "shell/app.h"

namespace zorvane::shell {

Result<std::optional<int>> OpenerService::init(App& app) {
  app.manage(Opener(app.platform()));
  return std::optional<int>();
}

}  // namespace zorvane::shell
