/*
 * Assembles the application in a fixed order: services on the builder, then zoom state, the
 * command table and a setup step. It then makes the configuration on a worker thread with an 8 MiB
 * stack, waits for it, and hands the builder and configuration to build_and_run. Thread and
 * runtime failures exit with status 1, and a failed configuration exits with 101. The setup step
 * runs inside the shell, and its callback returns setup's status.
 */
#include "app/run.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "app/commands.h"
#include "app/config.h"
#include "app/deep_link.h"
#include "app/menu/menu.h"
#include "app/menu/zoom.h"
#include "app/record_shortcut.h"
#include "app/tray/tray.h"
#include "shell/global_shortcut.h"
#include "shell/services.h"

namespace zorvane_desktop_lib {

using zorvane::shell::App;
using zorvane::shell::AppBuilder;
using zorvane::shell::Config;
using zorvane::shell::Result;
using zorvane::shell::Status;

namespace {

void print_line(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  // The stream is flushed so the message is out before run returns its failure status.
  std::fflush(stderr);
}

// ConfigJob is passed to the thread as a void pointer. It lives on run's stack, and run joins the
// thread before reading result, so the job outlives the thread.
struct ConfigJob {
  const std::function<Result<Config>()>* make;
  std::optional<Result<Config>> result;
};

void* make_config_on_thread(void* arg) {
  auto* job = static_cast<ConfigJob*>(arg);
  // The optional stays empty only if the thread never runs this; otherwise it holds either the
  // config or its error.
  job->result.emplace((*job->make)());
  return nullptr;
}

}  // namespace

Status setup(App& app, const zorvane::shell::Shortcut& shortcut) {
  // Each of these three steps returns its first failure. Deep links and minimise-to-tray are wired
  // only after the menu, tray and shortcut have all succeeded.
  if (Status s = menu::build_menu(app); !s.ok()) return s;
  if (Status s = tray::build_tray(app); !s.ok()) return s;
  if (Status s = register_record_shortcut(app, shortcut); !s.ok()) return s;
  wire_deep_links(app);
  tray::install_minimise_to_tray(app);
  return zorvane::shell::ok();
}

int run(zorvane::shell::Platform& platform, const RunOptions& options) {
  namespace shell = zorvane::shell;

  // 1-2. A fresh builder and the nine services, in this order.
  AppBuilder builder;
  builder.plugin(std::make_unique<shell::SingleInstanceService>(handle_second_instance))
      .plugin(std::make_unique<shell::WindowStateService>(shell::kStateAll, ".window-state.json"))
      .plugin(std::make_unique<shell::DialogService>())
      .plugin(std::make_unique<shell::NotificationService>())
      .plugin(std::make_unique<shell::ClipboardService>())
      .plugin(std::make_unique<shell::OpenerService>())
      .plugin(std::make_unique<shell::DeepLinkService>(std::vector<std::string>{"zorvane"}))
      .plugin(std::make_unique<shell::AutostartService>(std::vector<std::string>{"--autostart"}))
      .plugin(std::make_unique<shell::GlobalShortcutService>(handle_record_shortcut));
  // 3-4. Shared state, then the command table.
  builder.manage(menu::ZoomState(menu::kZoomDefault));
  builder.invoke_handler(command_table());
  // 5. The recording shortcut moves into the setup step.
  builder.setup([shortcut = recording_shortcut(), probe = options.after_setup](App& app) {
    Status result = setup(app, shortcut);
    // The probe runs after setup whatever its outcome, and setup's own status is still the one
    // returned.
    if (probe) probe(app);
    return result;
  });
  // customize sees the builder after all of the program's registrations, so it can add to them
  // before the build.
  if (options.customize) options.customize(builder);

  // 6. The configuration, on a worker thread with an 8 MiB stack; wait for it.
  const std::function<Result<Config>()> make =
      options.make_config ? options.make_config : std::function<Result<Config>()>(create_config);
  ConfigJob job{&make, std::nullopt};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // If the stack-size request fails, pthread_create is skipped and the failure is reported through
  // the same thread-creation message.
  int rc = pthread_attr_setstacksize(&attr, kConfigThreadStack);
  pthread_t thread{};
  if (rc == 0) {
    ThreadCreateFn create = options.create_thread ? options.create_thread : &pthread_create;
    rc = create(&thread, &attr, make_config_on_thread, &job);
  }
  // The attributes are destroyed on every path, since the created thread no longer needs them.
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    print_line(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc) +
               " (os error " + std::to_string(rc) + ")");
    return kStartupFailureStatus;
  }
  pthread_join(thread, nullptr);
  // Both an empty result and an error result count as a configuration failure, with exit status
  // 101.
  if (!job.result || !job.result->ok()) {
    print_line(kConfigFailureMessage);
    return kConfigFailureStatus;
  }

  // 7. Build and run.
  auto config = std::make_shared<const Config>(std::move(*job.result).value());
  Result<int> outcome = builder.build_and_run(platform, std::move(config));
  if (!outcome.ok()) {
    print_line("error while running the Zorvane desktop application: " + outcome.error().message);
    return kStartupFailureStatus;
  }
  // On success, the shell's own status becomes the process exit status.
  return outcome.value();
}

}  // namespace zorvane_desktop_lib
