/*
 * Checks the zoom arithmetic and the main-window helpers against a fake platform whose log records
 * each request it gets, failed ones included. The zoom tests show that ZoomState changes even when
 * no window exists or the platform call fails, and that the window only gets a value from a later
 * step. The window tests check the order of requests and that a failure does not stop later steps.
 * They also check that a missing main window turns every helper into a no-op, and that
 * always-on-top keeps its own process-wide flag, which tests reset before and after use.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "app/menu/zoom.h"
#include "test_app.h"

namespace {

using zorvane_desktop_lib::menu::next_zoom;
using zorvane_desktop_lib::menu::step_zoom;
using zorvane_desktop_lib::menu::ZoomState;
using zorvane_desktop_lib::menu::ZoomStep;
using zorvane_test::MainWindow;
using zorvane_test::TestApp;

// Prints all 17 significant digits, so two doubles compare equal as text only when they are the
// same value; the first zoom-in step, for example, shows as 1.1000000000000001 rather than 1.1.
std::string exact(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

TEST(Zoom, StepsUseExactDoubleArithmeticAndClamp) {
  double f = 1.0;
  // Twenty 0.1 steps from 1.0: rounding builds up, so step 19 is 2.9000000000000017, and step 20
  // lands just above 3 and is clamped to exactly 3.0, where further steps stay.
  for (int i = 1; i <= 20; ++i) {
    f = next_zoom(f, ZoomStep::In);
    if (i == 19) {
      EXPECT_EQ(exact(f), "2.9000000000000017");
    }
  }
  EXPECT_EQ(f, 3.0);
  EXPECT_EQ(next_zoom(f, ZoomStep::In), 3.0);

  f = 1.0;
  // Five steps out give 0.50000000000000011, a hair above the 0.5 floor, so a sixth step is needed
  // to clamp to exactly 0.5.
  for (int i = 1; i <= 5; ++i) f = next_zoom(f, ZoomStep::Out);
  EXPECT_EQ(exact(f), "0.50000000000000011");
  f = next_zoom(f, ZoomStep::Out);
  EXPECT_EQ(f, 0.5);
  EXPECT_EQ(next_zoom(f, ZoomStep::Out), 0.5);

  // In then out returns exactly 1.0, two steps in carry rounding, and Reset gives 1.0 whatever the
  // current factor.
  EXPECT_EQ(next_zoom(next_zoom(1.0, ZoomStep::In), ZoomStep::Out), 1.0);
  EXPECT_EQ(exact(next_zoom(next_zoom(1.0, ZoomStep::In), ZoomStep::In)), "1.2000000000000002");
  EXPECT_EQ(next_zoom(2.9000000000000017, ZoomStep::Reset), 1.0);
}

TEST(Zoom, StepZoomAppliesToTheMainWebView) {
  TestApp t;
  // Each step sends the new factor to the window labelled main; Reset sends 1, printed without
  // decimals.
  step_zoom(*t.app, ZoomStep::In);
  step_zoom(*t.app, ZoomStep::In);
  step_zoom(*t.app, ZoomStep::Reset);
  EXPECT_EQ(t.platform.requests("set_zoom"),
            (std::vector<std::string>{"set_zoom main 1.1000000000000001",
                                      "set_zoom main 1.2000000000000002", "set_zoom main 1"}));
}

TEST(Zoom, WithoutWindowTheStateStillChangesAndIsAppliedLater) {
  TestApp t(MainWindow::Absent);
  step_zoom(*t.app, ZoomStep::In);
  step_zoom(*t.app, ZoomStep::In);
  // Two steps while absent reach no platform, yet the state reaches 1.2000000000000002, so the
  // first step after the window opens sends the third value; opening the window sends no zoom by
  // itself.
  EXPECT_TRUE(t.platform.requests("set_zoom").empty());
  (void)t.platform.create_window(*t.app->config().window("main"));
  step_zoom(*t.app, ZoomStep::In);
  EXPECT_EQ(t.platform.requests("set_zoom"), (std::vector<std::string>{"set_zoom main 1.3000000000000003"}));
}

TEST(Zoom, AFailedZoomCallIsIgnored) {
  TestApp t;
  t.platform.fail("set_zoom");
  // The failed set_zoom is swallowed but the state has already advanced, so the next step sends
  // the two-step value.
  step_zoom(*t.app, ZoomStep::In);
  t.platform.heal("set_zoom");
  step_zoom(*t.app, ZoomStep::In);
  EXPECT_EQ(t.platform.window("main")->zoom, next_zoom(next_zoom(1.0, ZoomStep::In), ZoomStep::In));
}

TEST(ZoomDeathTest, PoisonedLockIsFatal) {
  TestApp t;
  // A holder that fails while holding the lock poisons it.
  try {
    // The throw escapes with(), is caught here, and leaves the lock poisoned for the next holder.
    t.app->state<ZoomState>().lock().with([](double&) { throw std::runtime_error("failed"); });
  } catch (const std::runtime_error&) {
  }
  // Runs in a child process; step_zoom must exit with status 101, and the anchored regex allows
  // only that one line of message.
  EXPECT_EXIT(step_zoom(*t.app, ZoomStep::In), testing::ExitedWithCode(101), "^zoom state poisoned\n$");
}

TEST(ZoomDeathTest, MissingStateNamesTheType) {
  zorvane::fake::FakePlatform platform;
  // An empty StateRegistry holds no ZoomState, so step_zoom dies, and its message must carry the
  // fully qualified type name.
  zorvane::shell::App app(platform, std::make_shared<zorvane::shell::Config>(),
                          std::make_unique<zorvane::shell::StateRegistry>(), {}, {}, nullptr);
  EXPECT_EXIT(step_zoom(app, ZoomStep::In), testing::ExitedWithCode(101),
              "zorvane_desktop_lib::menu::ZoomState");
}

TEST(MainWindow, RevealShowsUnminimisesAndFocusesInOrderDespiteFailures) {
  TestApp t;
  t.platform.window("main")->visible = false;
  t.platform.window("main")->minimized = true;
  // show fails, yet unminimize and set_focus still run, in this order; the log lists the failed
  // show because the fake records every attempt.
  t.platform.fail("show");
  zorvane_desktop_lib::reveal_main_window(*t.app);
  EXPECT_EQ(t.platform.log, (std::vector<std::string>{"show main", "unminimize main", "set_focus main"}));
  EXPECT_FALSE(t.platform.window("main")->minimized);
  EXPECT_TRUE(t.platform.window("main")->focused);
}

TEST(MainWindow, NavigateRunsTheAssignScriptVerbatimWithoutRevealing) {
  TestApp t;
  // The log holds only the two eval requests, so neither call shows or focuses the window.
  zorvane_desktop_lib::navigate_main_window(*t.app, "/modes/ghost-escape");
  zorvane_desktop_lib::reload_main_window(*t.app);
  EXPECT_EQ(t.platform.log,
            (std::vector<std::string>{"eval main window.location.assign('/modes/ghost-escape')",
                                      "eval main window.location.reload()"}));
}

TEST(MainWindow, FullScreenToggleReadsTheWindowAndTurnsOnWhenItCannotTell) {
  TestApp t;
  // The first toggle reads not full screen and turns it on, the second reads on and turns it off;
  // once is_fullscreen fails, every toggle turns it on.
  zorvane_desktop_lib::toggle_full_screen(*t.app);
  zorvane_desktop_lib::toggle_full_screen(*t.app);
  t.platform.fail("is_fullscreen");
  zorvane_desktop_lib::toggle_full_screen(*t.app);
  zorvane_desktop_lib::toggle_full_screen(*t.app);
  EXPECT_EQ(t.platform.requests("set_fullscreen"),
            (std::vector<std::string>{"set_fullscreen main on", "set_fullscreen main off",
                                      "set_fullscreen main on", "set_fullscreen main on"}));
}

TEST(MainWindow, AlwaysOnTopFlipsItsOwnFlagEvenWithoutWindow) {
  // The flag outlives each App, so it is reset before the test and again at its end for later
  // tests.
  zorvane_desktop_lib::reset_always_on_top_flag_for_tests();
  TestApp t;
  t.platform.window("main")->always_on_top = true;  // never read back
  zorvane_desktop_lib::toggle_always_on_top(*t.app);
  zorvane_desktop_lib::toggle_always_on_top(*t.app);
  EXPECT_EQ(t.platform.requests("set_always_on_top"),
            (std::vector<std::string>{"set_always_on_top main on", "set_always_on_top main off"}));
  TestApp absent(MainWindow::Absent);
  // With no window nothing is sent, yet the flag still flips from false to true.
  zorvane_desktop_lib::toggle_always_on_top(*absent.app);
  EXPECT_TRUE(zorvane_desktop_lib::always_on_top_flag());
  zorvane_desktop_lib::reset_always_on_top_flag_for_tests();
}

TEST(MainWindow, EveryOperationWithoutMainWindowDoesNothing) {
  TestApp t(MainWindow::Absent);
  zorvane_desktop_lib::reveal_main_window(*t.app);
  zorvane_desktop_lib::run_script_in_main_window(*t.app, "1");
  zorvane_desktop_lib::navigate_main_window(*t.app, "/studio");
  zorvane_desktop_lib::reload_main_window(*t.app);
  zorvane_desktop_lib::toggle_full_screen(*t.app);
  zorvane_desktop_lib::toggle_always_on_top(*t.app);
  // Clears the flag that the toggle above flipped; the reset sends nothing, so the log stays
  // empty.
  zorvane_desktop_lib::reset_always_on_top_flag_for_tests();
  EXPECT_TRUE(t.platform.log.empty());
}

}  // namespace
