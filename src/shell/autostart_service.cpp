/*
 * Registers the three plugin:autostart operations on the bridge, and each one runs its store call
 * on a fresh detached thread. The store and the settings (product name, executable path, extra
 * arguments) are resolved once in init and shared by every operation through shared pointers.
 * Those pointers also keep both alive for threads still running after the call has returned.
 */
#include <memory>
#include <thread>

#include "shell/app.h"
#include "shell/autostart.h"
#include "shell/bridge.h"
#include "shell/services.h"

namespace zorvane::shell {

namespace {

using Job = std::function<Result<Json>(AutostartStore&, const AutostartSettings&)>;

// Runs the job on a worker thread of its own and answers from there. The
// settings are fixed at start-up and only read.
Bridge::Operation off_ui_thread(std::shared_ptr<AutostartStore> store,
                                std::shared_ptr<const Result<AutostartSettings>> settings,
                                Job job) {
  return [store, settings, job](App&, const PageCall&, const Payload&,
                                std::function<void(Result<Json>)> reply) {
    std::thread([store, settings, job, reply] {
      // A null store means the platform offers none. The settings error is reported only after
      // that check, and again on each call.
      if (!store) return reply(Error("launch at login is not supported here"));
      if (!settings->ok()) return reply(settings->error());
      reply(job(*store, settings->value()));
    }).detach();
  };
}

}  // namespace

Result<std::optional<int>> AutostartService::init(App& app) {
  auto path = app.platform().executable_path();
  // A failed executable path is stored as the settings' error instead of failing init. Every later
  // call is then answered with that error.
  auto settings = std::make_shared<const Result<AutostartSettings>>(
      path.ok() ? Result<AutostartSettings>(AutostartSettings{
                      app.config().identity.product_name, path.value(), args_})
                : Result<AutostartSettings>(path.error()));
  auto store = app.platform().autostart_store();
  Bridge& bridge = app.bridge();
  bridge.add_operation("plugin:autostart|enable",
                       off_ui_thread(store, settings, [](auto& s, const auto& set) -> Result<Json> {
                         if (Status r = autostart_enable(s, set); !r.ok()) return r.error();
                         // Success answers JSON null, and a failure sends the error's text back to
                         // the page.
                         return Json(nullptr);
                       }));
  bridge.add_operation("plugin:autostart|disable",
                       off_ui_thread(store, settings, [](auto& s, const auto& set) -> Result<Json> {
                         if (Status r = autostart_disable(s, set); !r.ok()) return r.error();
                         return Json(nullptr);
                       }));
  bridge.add_operation("plugin:autostart|is_enabled",
                       off_ui_thread(store, settings, [](auto& s, const auto& set) -> Result<Json> {
                         // is_enabled answers a JSON boolean, unlike enable and disable, which
                         // answer null.
                         auto on = autostart_is_enabled(s, set);
                         if (!on.ok()) return on.error();
                         return Json(on.value());
                       }));
  return std::optional<int>();
}

}  // namespace zorvane::shell
