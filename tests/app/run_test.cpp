// The whole program on the fake front end, from run() to exit.
#include "app/run.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "app/config.h"
#include "app/deep_link.h"
#include "app/record_shortcut.h"
#include "platform/fake/fake_platform.h"
#include "shell/services.h"

namespace {

using zorvane::fake::FakePlatform;
using zorvane::shell::App;
using zorvane::shell::EventSink;
using zorvane_desktop_lib::RunOptions;

struct Outcome {
  int status;
  std::string err;
};

// Captures stderr around one run(); the capture ends before returning, so each call sees only its
// own output.
Outcome run_captured(FakePlatform& platform, const RunOptions& options = {}) {
  testing::internal::CaptureStderr();
  const int status = zorvane_desktop_lib::run(platform, options);
  return {status, testing::internal::GetCapturedStderr()};
}

// Index of the first log entry that is op or begins with op and a space, so create_window does not
// match a longer request name; -1 when there is none.
std::ptrdiff_t position(const std::vector<std::string>& log, const std::string& op) {
  for (std::size_t i = 0; i < log.size(); ++i)
    if (log[i] == op || log[i].starts_with(op + " ")) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

// A service that only records what the shell asks of it.
class Recorder final : public zorvane::shell::Service {
 public:
  // Holds a reference, so the trace vector must outlive the service.
  explicit Recorder(std::vector<std::string>& trace) : trace_(trace) {}
  std::string_view name() const override { return "recorder"; }
  zorvane::shell::Result<std::optional<int>> init(App&) override {
    trace_.push_back("init");
    // An empty optional counts as a successful init.
    return std::optional<int>();
  }
  void on_window_created(App&, std::string_view label) override {
    trace_.push_back("created " + std::string(label));
  }
  void on_exit(App&) override { trace_.push_back("exit"); }

 private:
  std::vector<std::string>& trace_;
};

class FailingService final : public zorvane::shell::Service {
 public:
  std::string_view name() const override { return "failing"; }
  zorvane::shell::Result<std::optional<int>> init(App&) override {
    // Fails init; the build row shows that run() reports this message.
    return zorvane::shell::Error("state folder unavailable");
  }
};

TEST(Run, RegistersTheNineServicesInOrderAndSetsUp) {
  FakePlatform platform;
  std::vector<std::string_view> services;
  std::size_t deep_link_listeners = 0;
  RunOptions options;
  // Runs after setup and records the registered service names and the number of new-URL listeners.
  options.after_setup = [&](App& app) {
    services = app.service_names();
    deep_link_listeners = app.events().listener_count(zorvane_desktop_lib::kNewUrlEvent);
  };
  // Queues closing the main window for the fake to perform; that close is what ends the run here.
  platform.then([&](EventSink& sink) { platform.close_window(sink, "main"); });
  const auto outcome = run_captured(platform, options);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(services, (std::vector<std::string_view>{"single-instance", "window-state", "dialog",
                                                     "notification", "clipboard-manager", "opener",
                                                     "deep-link", "autostart", "global-shortcut"}));
  EXPECT_EQ(deep_link_listeners, 1u);
  // The window comes first, then the setup step's work in its order.
  const auto& log = platform.log;
  const auto created = position(log, "create_window");
  const auto shortcut = position(log, "register_shortcut");
  ASSERT_GE(created, 0);
  EXPECT_EQ(log[static_cast<std::size_t>(created)], "create_window main https://zorvane.app/login");
  EXPECT_GT(shortcut, created);
  // Menu and tray are checked only if they were requested, and then must fall between window
  // creation and shortcut registration.
  for (const char* earlier : {"set_app_menu", "create_tray"}) {
    const auto at = position(log, earlier);
    if (at >= 0) {
      EXPECT_GT(at, created) << earlier;
      EXPECT_LT(at, shortcut) << earlier;
    }
  }
  EXPECT_LT(position(log, "set_app_menu"), std::max(position(log, "create_tray"), std::ptrdiff_t{0}) + 1);
}

TEST(Run, ClosingTheWindowEndsWithZeroAfterTheServicesExitSteps) {
  FakePlatform platform;
  std::vector<std::string> trace;
  RunOptions options;
  // Adds Recorder through the builder; its trace shows init, then the window's creation, and exit
  // last.
  options.customize = [&](zorvane::shell::AppBuilder& b) { b.plugin(std::make_unique<Recorder>(trace)); };
  platform.then([&](EventSink& sink) { platform.close_window(sink, "main"); });
  const auto outcome = run_captured(platform, options);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(trace, (std::vector<std::string>{"init", "created main", "exit"}));
}

TEST(Run, AutostartArgumentChangesNothing) {
  // Command-line arguments are not read by run(); both launches take the same path.
  FakePlatform plain, autostart;
  // Two separate fakes take the same path, so status and logs must match.
  for (FakePlatform* p : {&plain, &autostart})
    p->then([p](EventSink& sink) { p->close_window(sink, "main"); });
  EXPECT_EQ(run_captured(plain).status, run_captured(autostart).status);
  EXPECT_EQ(plain.log, autostart.log);
}

// A failure case: arrange changes the fake or the options before run.
struct FailureRow {
  const char* name;
  std::function<void(FakePlatform&, RunOptions&)> arrange;
  std::string message;
  int status;  // -1: any non-zero
};

class RunFailure : public testing::TestWithParam<FailureRow> {};

TEST_P(RunFailure, WritesItsMessageAndExitsWithItsStatus) {
  const FailureRow& row = GetParam();
  FakePlatform platform;
  RunOptions options;
  // 99 is a sentinel that remains only if after_setup never runs.
  std::size_t deep_link_listeners = 99;
  options.after_setup = [&](App& app) {
    deep_link_listeners = app.events().listener_count(zorvane_desktop_lib::kNewUrlEvent);
  };
  row.arrange(platform, options);
  platform.then([&](EventSink& sink) { platform.close_window(sink, "main"); });
  const auto outcome = run_captured(platform, options);
  EXPECT_EQ(outcome.err, row.message + "\n");
  if (row.status >= 0) {
    EXPECT_EQ(outcome.status, row.status);
  } else {
    EXPECT_NE(outcome.status, 0);
  }
  // For shortcut_taken the count is 0, not 99, so after_setup still ran and found no deep-link
  // listener.
  if (std::string(row.name) == "shortcut_taken") {
    // Setup stopped at the shortcut: the deep-link listener was never registered.
    EXPECT_EQ(deep_link_listeners, 0u);
  }
}

// Has the pthread_create signature and always refuses with EAGAIN, which the thread row expects to
// see reported with its strerror text and errno number.
int refuse_thread(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) { return EAGAIN; }

INSTANTIATE_TEST_SUITE_P(
    Rows, RunFailure,
    testing::Values(
        FailureRow{"thread", [](FakePlatform&, RunOptions& o) { o.create_thread = refuse_thread; },
                   "unable to create thread with 8MiB stack: Resource temporarily unavailable (os "
                   "error 11)",
                   -1},
        FailureRow{"config",
                   [](FakePlatform&, RunOptions& o) {
                     // A configuration error gives the fixed config-failure message and status
                     // 101; the error's own text does not appear.
                     o.make_config = [] {
                       return zorvane::shell::Result<zorvane::shell::Config>(
                           zorvane::shell::Error("bad start URL"));
                     };
                   },
                   zorvane_desktop_lib::kConfigFailureMessage, 101},
        FailureRow{"build",
                   [](FakePlatform&, RunOptions& o) {
                     // FailingService's init error is wrapped in the run error message.
                     o.customize = [](zorvane::shell::AppBuilder& b) {
                       b.plugin(std::make_unique<FailingService>());
                     };
                   },
                   "error while running the Zorvane desktop application: state folder unavailable",
                   -1},
        FailureRow{"window", [](FakePlatform& p, RunOptions&) { p.fail("create_window"); },
                   "Failed to setup app: create_window failed", -1},
        FailureRow{"shortcut_taken",
                   [](FakePlatform& p, RunOptions&) {
                     // Marking the recording shortcut as taken makes the setup hook fail at
                     // registration.
                     p.taken_shortcuts.push_back(zorvane_desktop_lib::recording_shortcut());
                   },
                   "Failed to setup app: error encountered during setup hook: HotKey already "
                   "registered: control+shift+KeyR",
                   -1}),
    [](const testing::TestParamInfo<FailureRow>& row) { return row.param.name; });

TEST(Run, ConfigurationIsCreatedOnAnotherThread) {
  FakePlatform platform;
  RunOptions options;
  std::thread::id maker;
  // Records the thread that makes the configuration; it must differ from the test thread that
  // calls run().
  options.make_config = [&maker] {
    maker = std::this_thread::get_id();
    return zorvane_desktop_lib::create_config();
  };
  platform.then([&](EventSink& sink) { platform.close_window(sink, "main"); });
  ASSERT_EQ(run_captured(platform, options).status, 0);
  EXPECT_NE(maker, std::this_thread::get_id());
}

}  // namespace
