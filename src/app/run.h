#pragma once
// Start-up: assembles the application, creates the configuration on a worker
// thread, and hands both to the shell, which runs the event loop.

#include <cstddef>
#include <functional>

#include "shell/app.h"
#include "shell/config.h"
#include "shell/platform.h"

#if !defined(_WIN32)
#include <pthread.h>
#else
#include <pthread.h>
#endif

namespace zorvane_desktop_lib {

inline constexpr std::size_t kConfigThreadStack = 8u * 1024u * 1024u;
inline constexpr int kConfigFailureStatus = 101;
inline constexpr int kStartupFailureStatus = 1;

inline constexpr const char* kConfigFailureMessage =
    "the generated configuration failed during its creation";

using ThreadCreateFn = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

struct RunOptions {
  // How the configuration is made; the compiled-in one unless a test says otherwise.
  std::function<zorvane::shell::Result<zorvane::shell::Config>()> make_config;
  // How the configuration's worker thread is started.
  ThreadCreateFn create_thread = nullptr;
  // Called once the setup step has finished, successfully or not (a probe for tests).
  std::function<void(zorvane::shell::App&)> after_setup;
  // Called after the program's own registrations, before the build (a seam for tests).
  std::function<void(zorvane::shell::AppBuilder&)> customize;
};

// The setup step: menu, tray, recording shortcut, deep links, minimise to tray.
zorvane::shell::Status setup(zorvane::shell::App& app, const zorvane::shell::Shortcut& shortcut);

// Runs the program on the platform; returns the process exit status. Failure
// messages go to the standard error stream.
int run(zorvane::shell::Platform& platform, const RunOptions& options = {});

}  // namespace zorvane_desktop_lib
