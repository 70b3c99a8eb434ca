// The state file's format, and the service's restore, tracking and save
// against the fake's window model.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/fake/fake_platform.h"
#include "shell/app.h"
#include "shell/files.h"
#include "shell/services.h"
#include "shell/window_state.h"

namespace zorvane::shell {
namespace {

using zorvane::fake::FakePlatform;

// The exact text write_window_state produces for kSaved under label main: two-space indentation,
// fields in this fixed order and no trailing newline.
const char* const kRecord = R"({
  "main": {
    "width": 1000,
    "height": 700,
    "x": 100,
    "y": 50,
    "prev_x": 90,
    "prev_y": 40,
    "maximized": false,
    "visible": true,
    "decorated": true,
    "fullscreen": false
  }
})";

// Positional order: width, height, x, y, prev_x, prev_y, maximized, visible, decorated,
// fullscreen.
const WindowState kSaved{1000, 700, 100, 50, 90, 40, false, true, true, false};

// An empty map writes {}, and labels are written in map order, so b comes before main.
TEST(WindowStateFileTest, WritesTheExactLayout) {
  EXPECT_EQ(write_window_state({}), "{}");
  EXPECT_EQ(write_window_state({{"main", kSaved}}), kRecord);
  WindowStateMap two = {{"main", kSaved}, {"b", WindowState{}}};
  const std::string text = write_window_state(two);
  EXPECT_TRUE(text.starts_with("{\n  \"b\": {\n    \"width\": 0,\n"));
  EXPECT_NE(text.find("  },\n  \"main\": {\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with("    \"fullscreen\": false\n  }\n}"));
  EXPECT_EQ(parse_window_state(text), two);
}

// Objects accept fields in any order and ignore unknown ones, an array gives the ten fields by
// position, and the width and positions reach the full unsigned and signed 32-bit ranges.
TEST(WindowStateFileTest, ReadsValidRecords) {
  const std::pair<const char*, WindowStateMap> cases[] = {
      {kRecord, {{"main", kSaved}}},
      {R"({"main": {"fullscreen": false, "decorated": true, "visible": true, "maximized": false,
          "prev_y": 40, "prev_x": 90, "y": 50, "x": 100, "height": 700, "width": 1000,
          "extra": [1, 2], "note": "ignored"}})",
       {{"main", kSaved}}},
      {R"({"main": [1000, 700, 100, 50, 90, 40, false, true, true, false]})", {{"main", kSaved}}},
      {R"({"main": {"width": 4294967295, "height": 0, "x": -2147483648, "y": 2147483647,
          "prev_x": 0, "prev_y": 0, "maximized": true, "visible": false, "decorated": false,
          "fullscreen": true}})",
       {{"main", {4294967295u, 0, INT32_MIN, INT32_MAX, 0, 0, true, false, false, true}}}},
      {"{}", {}},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parse_window_state(text), expected);
  }
}

// Each bad record follows a valid one labelled good, and the whole result must be empty: one
// violation discards every label, not just its own. The violations include a missing field, a
// negative or too-large width, 0.5 and even 1.0 for an integer, 0 for a boolean, a quoted number,
// a duplicate key, arrays of 9 or 11 items, and null.
TEST(WindowStateFileTest, AnyViolationEmptiesTheWholeFile) {
  const std::string good = R"("good": [1, 1, 0, 0, 0, 0, false, true, true, false])";
  const std::string bad_records[] = {
      R"({"width": 1, "height": 1, "x": 0, "y": 0, "prev_x": 0, "maximized": false,
          "visible": true, "decorated": true, "fullscreen": false})",  // no prev_y
      R"({"width": -1, "height": 1, "x": 0, "y": 0, "prev_x": 0, "prev_y": 0,
          "maximized": false, "visible": true, "decorated": true, "fullscreen": false})",
      R"({"width": 1, "height": 1, "x": 0.5, "y": 0, "prev_x": 0, "prev_y": 0,
          "maximized": false, "visible": true, "decorated": true, "fullscreen": false})",
      R"({"width": 1, "height": 1, "x": 1.0, "y": 0, "prev_x": 0, "prev_y": 0,
          "maximized": false, "visible": true, "decorated": true, "fullscreen": false})",
      R"({"width": 4294967296, "height": 1, "x": 0, "y": 0, "prev_x": 0, "prev_y": 0,
          "maximized": false, "visible": true, "decorated": true, "fullscreen": false})",
      R"({"width": 1, "height": 1, "x": 2147483648, "y": 0, "prev_x": 0, "prev_y": 0,
          "maximized": false, "visible": true, "decorated": true, "fullscreen": false})",
      R"({"width": 1, "height": 1, "x": 0, "y": 0, "prev_x": 0, "prev_y": 0,
          "maximized": 0, "visible": true, "decorated": true, "fullscreen": false})",
      R"({"width": "1", "height": 1, "x": 0, "y": 0, "prev_x": 0, "prev_y": 0,
          "maximized": false, "visible": true, "decorated": true, "fullscreen": false})",
      R"({"width": 1, "width": 2, "height": 1, "x": 0, "y": 0, "prev_x": 0, "prev_y": 0,
          "maximized": false, "visible": true, "decorated": true, "fullscreen": false})",
      R"([1, 1, 0, 0, 0, 0, false, true, true])",
      R"([1, 1, 0, 0, 0, 0, false, true, true, false, 0])",
      R"(null)",
  };
  for (const auto& record : bad_records) {
    SCOPED_TRACE(record);
    EXPECT_TRUE(parse_window_state("{" + good + R"(, "main": )" + record + "}").empty());
  }
  for (const char* text : {"", "[]", "not json", R"({"main": )", "[{}]"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(parse_window_state(text).empty());
  }
}

#if !defined(_WIN32)
// Moves and resizes the fake's main window and reports it, as a system would.
struct FakeWindowSetter {
  FakePlatform& fake;
  App& app;
  // The fake's window is updated before the event is sent, so the window model and the event agree
  // when the app handles it.
  void move(std::int32_t x, std::int32_t y) {
    fake.window("main")->position = {x, y};
    app.on_window_event("main", {WindowEventKind::Moved, x, y});
  }
  void resize(std::uint32_t w, std::uint32_t h) {
    fake.window("main")->inner = {w, h};
    // A Resized event carries the size in its last two fields and leaves the position at 0,0.
    app.on_window_event("main", {WindowEventKind::Resized, 0, 0, w, h});
  }
};

// The service inside an application on the fake, with its file in a
// temporary configuration folder.
class WindowStateServiceTest : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/window-state-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
    // Matches where start() puts the file: the fake's config_home, then the identifier folder,
    // then the service's file name.
    file_ = dir_ + "/app.zorvane.desktop/.window-state.json";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // start() keeps this on the heap, so fake and app stay at fixed addresses while the loop's
  // lambda holds references to both.
  struct Run {
    FakePlatform fake;
    std::unique_ptr<App> app;
    WindowStateService* service = nullptr;
  };

  // One process: init, the ready event (window created, restored), the given
  // steps, then an orderly exit (the save).
  std::unique_ptr<Run> start(const std::function<void(FakePlatform&, App&)>& steps = {},
                             const std::function<void(FakePlatform&)>& prepare = {}) {
    auto run = std::make_unique<Run>();
    run->fake.config_home = dir_;
    if (prepare) prepare(run->fake);
    auto config = std::make_shared<Config>();
    config->identity.identifier = "app.zorvane.desktop";
    WindowConfig main;
    main.label = "main";
    main.url = "https://zorvane.app/login";
    config->windows.push_back(main);
    std::vector<std::unique_ptr<Service>> services;
    services.push_back(std::make_unique<WindowStateService>(kStateAll, ".window-state.json"));
    // Taken before the vector is moved into App; it stays valid for as long as run->app lives.
    run->service = static_cast<WindowStateService*>(services.back().get());
    run->app = std::make_unique<App>(run->fake, config, std::make_unique<StateRegistry>(),
                                     std::move(services), CommandTable{}, nullptr);
    EXPECT_TRUE(run->app->init_services().ok());
    FakePlatform& fake = run->fake;
    App& app = *run->app;
    // The steps run once the loop is going, then exit is requested, so run_loop returns and the
    // service saves at shutdown.
    fake.then([&fake, &app, steps](EventSink&) {
      if (steps) steps(fake, app);
      (void)fake.request_exit(0);
    });
    EXPECT_EQ(run->app->run_loop(), 0);
    return run;
  }

  void write_file(const std::string& text) { ASSERT_TRUE(replace_file(file_, text).ok()); }
  std::string read() {
    auto text = read_file(file_);
    return text.ok() && text.value() ? *text.value() : "<none>";
  }

  std::string dir_, file_;
};

// With no saved file the window is shown and focused, and the record written at exit holds the
// last move and resize, with prev_x and prev_y left at 0.
TEST_F(WindowStateServiceTest, FirstStartShowsTheWindowAndSavesItsFinalState) {
  auto run = start([](FakePlatform& fake, App& app) {
    FakeWindowSetter set{fake, app};
    set.move(30, 40);
    set.resize(1024, 768);
  });
  EXPECT_EQ(run->fake.requests("show"), std::vector<std::string>{"show main"});
  EXPECT_EQ(run->fake.requests("set_focus"), std::vector<std::string>{"set_focus main"});
  EXPECT_EQ(read(), write_window_state({{"main", {1024, 768, 30, 40, 0, 0, false, true, true,
                                                   false}}}));
}

// Only set_, show and maximize requests are kept from the log, so the order of the restore steps
// is what gets compared.
TEST_F(WindowStateServiceTest, RestoresASavedRecordInOrder) {
  write_file(kRecord);
  auto run = start();
  const std::vector<std::string> expected = {
      "set_decorations main on", "set_outer_position main 100,50", "set_inner_size main 1000x700",
      "set_fullscreen main off", "show main", "set_focus main"};
  std::vector<std::string> applied;
  for (const auto& line : run->fake.log)
    if (line.starts_with("set_") || line.starts_with("show") || line.starts_with("maximize"))
      applied.push_back(line);
  EXPECT_EQ(applied, expected);
}

// x=5000 lies off the fake's monitor, so no position is sent; the size and maximize are still
// applied.
TEST_F(WindowStateServiceTest, PositionOnAGoneMonitorIsLeftToTheSystem) {
  write_file(write_window_state({{"main", {800, 600, 5000, 100, 4900, 90, true, true, true,
                                           false}}}));
  auto run = start();
  EXPECT_TRUE(run->fake.requests("set_outer_position").empty());
  EXPECT_EQ(run->fake.requests("set_inner_size"),
            std::vector<std::string>{"set_inner_size main 800x600"});
  EXPECT_EQ(run->fake.requests("maximize"), std::vector<std::string>{"maximize main"});
}

TEST_F(WindowStateServiceTest, AnyCornerOnAMonitorCounts) {
  // Only the bottom-right corner (1919, 1079) lies on the 1920x1080 monitor.
  write_file(write_window_state({{"main", {20, 20, 1899, 1059, 0, 0, false, true, true, false}}}));
  auto run = start();
  EXPECT_EQ(run->fake.requests("set_outer_position"),
            std::vector<std::string>{"set_outer_position main 1899,1059"});
}

// An all-zero record is treated as absent: nothing is restored, the window is still shown, and the
// cache takes the window's own state, 800 wide here.
TEST_F(WindowStateServiceTest, DefaultRecordCountsAsNone) {
  write_file(write_window_state({{"main", WindowState{}}}));
  auto run = start();
  EXPECT_TRUE(run->fake.requests("set_inner_size").empty());
  EXPECT_TRUE(run->fake.requests("set_decorations").empty());
  EXPECT_EQ(run->fake.requests("show"), std::vector<std::string>{"show main"});
  // The window's own state replaced it.
  EXPECT_EQ(run->service->cache().at("main").width, 800u);
}

// While maximized, a move and resize do not replace the normal size. The file keeps 1000x700,
// stores the maximized 0,0 as x and y, and stores the last normal position 100,80 in prev_x and
// prev_y, which the next start restores before maximizing.
TEST_F(WindowStateServiceTest, MaximisedRoundTrip) {
  start([](FakePlatform& fake, App& app) {
    FakeWindowSetter set{fake, app};
    set.move(100, 80);
    set.resize(1000, 700);
    // Maximising moves the window to the monitor's corner and fills it.
    fake.window("main")->maximized = true;
    set.move(0, 0);
    set.resize(1920, 1050);
  });
  EXPECT_EQ(read(), write_window_state({{"main", {1000, 700, 0, 0, 100, 80, true, true, true,
                                                   false}}}));
  auto second = start();
  EXPECT_EQ(second->fake.requests("set_outer_position"),
            std::vector<std::string>{"set_outer_position main 100,80"});
  EXPECT_EQ(second->fake.requests("set_inner_size"),
            std::vector<std::string>{"set_inner_size main 1000x700"});
  EXPECT_EQ(second->fake.requests("maximize"), std::vector<std::string>{"maximize main"});
}

// Moves and resizes while minimised are not recorded, so 200,150 and 900x650 survive, and visible
// is saved as false.
TEST_F(WindowStateServiceTest, ExitWhileHiddenKeepsTheLastNormalGeometry) {
  start([](FakePlatform& fake, App& app) {
    FakeWindowSetter set{fake, app};
    set.move(200, 150);
    set.resize(900, 650);
    // Minimised to the tray: minimised, then hidden; the system moves it away.
    fake.window("main")->minimized = true;
    set.move(-32000, -32000);
    set.resize(160, 28);
    (void)fake.hide("main");
  });
  EXPECT_EQ(read(), write_window_state({{"main", {900, 650, 200, 150, 0, 0, false, false, true,
                                                   false}}}));
  auto second = start();
  // Not shown or focused by the restore, and not hidden either.
  EXPECT_TRUE(second->fake.requests("show").empty());
  EXPECT_TRUE(second->fake.requests("set_focus").empty());
  EXPECT_TRUE(second->fake.requests("hide").empty());
}

// A failing is_visible query at exit means no new file is written, and kRecord is left as it was.
TEST_F(WindowStateServiceTest, AFailedUpdateAtExitLeavesThePreviousFile) {
  write_file(kRecord);
  start([](FakePlatform& fake, App&) { fake.fail("is_visible"); });
  EXPECT_EQ(read(), kRecord);
}

// set_inner_size fails on its single call, after the position was already sent, and the later
// fullscreen and show steps are not requested.
TEST_F(WindowStateServiceTest, AFailedRestoreStepStopsTheRestore) {
  write_file(kRecord);
  auto run = start({}, [](FakePlatform& fake) { fake.fail("set_inner_size"); });
  EXPECT_EQ(run->fake.requests("set_outer_position").size(), 1u);
  EXPECT_EQ(run->fake.requests("set_inner_size").size(), 1u);
  EXPECT_TRUE(run->fake.requests("set_fullscreen").empty());
  EXPECT_TRUE(run->fake.requests("show").empty());
}

#endif  // !_WIN32

}  // namespace
}  // namespace zorvane::shell
