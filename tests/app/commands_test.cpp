/*
 * Tests the four desktop commands and their table against a TestApp, whose platform records each
 * request as a text line and can be told to fail one kind of request. progress_percent is checked
 * on its own for clamping and rounding. The progress and sleep commands are then driven with JSON
 * or bytes payloads, and the tests compare the recorded request lines or execution states. Bad
 * arguments must fail with exact messages before any window look-up or platform call. A missing
 * window or a failing platform request still lets the command resolve with null.
 */
#include "app/commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "test_app.h"

namespace {

using zorvane::shell::Json;
using zorvane::shell::Payload;
using zorvane_test::MainWindow;
using zorvane_test::TestApp;

// Read as percentages, 0.125 is 12.5 and becomes 13, and 0.005 becomes 1, so halves round up.
// 0.0049 becomes 0 and 0.994 becomes 99. Values outside 0..1 clamp first: 1.7 and +infinity give
// 100, while -0.2 and -infinity give 0. NaN also gives 0.
TEST(ProgressPercent, ClampsThenRoundsHalvesAwayFromZero) {
  struct Case {
    double progress;
    std::uint64_t percent;
  };
  const Case cases[] = {
      {0.5, 50},   {0.125, 13}, {0.625, 63}, {0.994, 99},  {0.995, 100}, {1.7, 100},
      {-0.2, 0},   {1.0, 100},  {0.0, 0},    {0.005, 1},   {0.0049, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},       {-std::numeric_limits<double>::infinity(), 0},
      {std::numeric_limits<double>::infinity(), 100},
  };
  // Streaming c.progress names the failing row, since every case shares this one assertion.
  for (const auto& c : cases)
    EXPECT_EQ(zorvane_desktop_lib::progress_percent(c.progress), c.percent) << c.progress;
}

TEST(SetExportProgress, ShowsNormalProgressOnTheMainWindow) {
  TestApp t;
  const char* inputs[] = {R"({"progress":0.5})", R"({"progress":1})", R"({"progress":0})",
                          R"({"progress":0.625,"other":"ignored"})"};
  // Each call must resolve with null. The extra key "other" in the last input is ignored, and
  // 0.625 is sent as 63.
  for (const char* input : inputs) {
    auto result = zorvane_desktop_lib::set_export_progress(*t.app, Payload::object(Json::parse(input)));
    ASSERT_TRUE(result.ok()) << input;
    EXPECT_TRUE(result.value().is_null());
  }
  // Comparing the whole log checks the format "set_progress <window> <status> <percent>", the
  // order, and that no other set_progress request was made.
  EXPECT_EQ(t.platform.requests("set_progress"),
            (std::vector<std::string>{"set_progress main normal 50", "set_progress main normal 100",
                                      "set_progress main normal 0", "set_progress main normal 63"}));
}

TEST(SetExportProgress, RejectsBadArgumentsWithExactTextsAndChangesNothing) {
  TestApp t;
  // Every error message is this prefix, naming the argument and the command, followed by a detail
  // that says what was missing or which type was found instead of f64.
  const std::string prefix = "invalid args `progress` for command `set_export_progress`: ";
  struct Case {
    Payload payload;
    std::string detail;
  };
  const Case cases[] = {
      {Payload::object(Json::object()),
       "command set_export_progress missing required key progress"},
      {Payload::bytes(),
       "command set_export_progress expected a value for key progress but the IPC call used a "
       "bytes payload"},
      {Payload::object(Json::parse(R"({"progress":"0.5"})")),
       "invalid type: string \"0.5\", expected f64"},
      {Payload::object(Json::parse(R"({"progress":true})")),
       "invalid type: boolean `true`, expected f64"},
      {Payload::object(Json::parse(R"({"progress":null})")), "invalid type: null, expected f64"},
      {Payload::object(Json::parse(R"({"progress":[0.5]})")), "invalid type: sequence, expected f64"},
      {Payload::object(Json::parse(R"({"progress":{"v":1}})")), "invalid type: map, expected f64"},
  };
  for (const auto& c : cases) {
    auto result = zorvane_desktop_lib::set_export_progress(*t.app, c.payload);
    ASSERT_FALSE(result.ok()) << c.detail;
    EXPECT_EQ(result.error().message, prefix + c.detail);
  }
  // No case got past decoding, so the platform never saw a progress request.
  EXPECT_TRUE(t.platform.requests("set_progress").empty());
}

// Clearing sends status "none" with "-" in the percent slot. It reads no argument, so a bytes
// payload is accepted here and an empty object in the next test.
TEST(ClearExportProgress, SendsStatusNoneWithoutValue) {
  TestApp t;
  auto result = zorvane_desktop_lib::clear_export_progress(*t.app, Payload::bytes());
  ASSERT_TRUE(result.ok());
  EXPECT_TRUE(result.value().is_null());
  EXPECT_EQ(t.platform.requests("set_progress"),
            (std::vector<std::string>{"set_progress main none -"}));
}

// With MainWindow::Absent, both commands succeed with null but record no request.
TEST(ProgressCommands, WithoutMainWindowResolveNullAndDoNothing) {
  TestApp t(MainWindow::Absent);
  auto set = zorvane_desktop_lib::set_export_progress(*t.app, Payload::object(Json{{"progress", 0.5}}));
  auto clear = zorvane_desktop_lib::clear_export_progress(*t.app, Payload::object(Json::object()));
  ASSERT_TRUE(set.ok());
  ASSERT_TRUE(clear.ok());
  EXPECT_TRUE(set.value().is_null());
  EXPECT_TRUE(t.platform.requests("set_progress").empty());
  // A bad argument is still rejected: decoding comes before the window look-up.
  EXPECT_FALSE(zorvane_desktop_lib::set_export_progress(*t.app, Payload::bytes()).ok());
}

TEST(ProgressCommands, ResolveNullWhenTheTaskBarRequestFails) {
  TestApp t;
  // fail makes the platform refuse set_progress requests; both commands must still report success.
  t.platform.fail("set_progress");
  EXPECT_TRUE(zorvane_desktop_lib::set_export_progress(*t.app, Payload::object(Json{{"progress", 1}})).ok());
  EXPECT_TRUE(zorvane_desktop_lib::clear_export_progress(*t.app, Payload::bytes()).ok());
}

// Calls are not counted: two prevent_sleep calls record the same state twice, and one allow_sleep
// is enough to record the released state. After fail("execution_state"), the fourth call still
// resolves null but adds nothing, so the log keeps three entries.
TEST(SleepCommands, SetTheExecutionStateOncePerCallWithoutCounting) {
  TestApp t(MainWindow::Absent);
  const Payload any = Payload::bytes();
  ASSERT_TRUE(zorvane_desktop_lib::prevent_sleep(*t.app, any).ok());
  ASSERT_TRUE(zorvane_desktop_lib::prevent_sleep(*t.app, any).ok());
  ASSERT_TRUE(zorvane_desktop_lib::allow_sleep(*t.app, any).ok());
  t.platform.fail("execution_state");
  auto failed = zorvane_desktop_lib::allow_sleep(*t.app, any);
  ASSERT_TRUE(failed.ok());
  EXPECT_TRUE(failed.value().is_null());
  EXPECT_EQ(t.platform.execution_states,
            (std::vector<std::uint32_t>{0x80000003u, 0x80000003u, 0x80000000u}));
}

TEST(CommandTable, HoldsExactlyTheFourCommands) {
  auto table = zorvane_desktop_lib::command_table();
  EXPECT_EQ(table.size(), 4u);
  for (const char* name : {"set_export_progress", "clear_export_progress", "prevent_sleep", "allow_sleep"})
    EXPECT_NE(table.find(name), nullptr) << name;
  // Look-up is case-sensitive, so "Prevent_sleep" finds nothing.
  EXPECT_EQ(table.find("Prevent_sleep"), nullptr);
}

}  // namespace
