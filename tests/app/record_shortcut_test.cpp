/*
 * Checks the recording shortcut, Control+Shift+KeyR, and how it reaches the app. The handler emits
 * record-toggle with a null payload on press only, and native listeners get that same payload. The
 * GlobalShortcutService passes on only shortcuts registered through register_record_shortcut.
 * Refusals come back as error texts, one for a shortcut already taken and one for a failed
 * platform call. A last test checks that emitting a payload with invalid UTF-8 substitutes a
 * replacement character instead of failing.
 */
#include "app/record_shortcut.h"

#include <gtest/gtest.h>

#include "shell/global_shortcut.h"
#include "test_app.h"

namespace {

using zorvane::shell::ShortcutState;
using zorvane_desktop_lib::recording_shortcut;

TEST(RecordingShortcut, IsControlShiftKeyR) {
  const auto s = recording_shortcut();
  EXPECT_EQ(s.modifiers, zorvane::shell::kControl | zorvane::shell::kShift);
  EXPECT_EQ(s.key, "KeyR");
  // description() gives lowercase modifier names joined by + with the key code last.
  EXPECT_EQ(s.description(), "control+shift+KeyR");
}

TEST(RecordingShortcut, PressedEmitsNullToggleAndReleasedNothing) {
  zorvane_test::TestApp t;
  // Press, release, press: only the two presses emit.
  zorvane_desktop_lib::handle_record_shortcut(*t.app, recording_shortcut(), ShortcutState::Pressed);
  zorvane_desktop_lib::handle_record_shortcut(*t.app, recording_shortcut(), ShortcutState::Released);
  zorvane_desktop_lib::handle_record_shortcut(*t.app, recording_shortcut(), ShortcutState::Pressed);
  using Pair = std::pair<std::string, std::string>;
  EXPECT_EQ(t.platform.emitted, (std::vector<Pair>{{"record-toggle", "null"}, {"record-toggle", "null"}}));
  // The window is left alone.
  EXPECT_TRUE(t.platform.requests("show").empty());
  EXPECT_TRUE(t.platform.requests("set_focus").empty());
}

TEST(RecordingShortcut, NativeListenersGetTheSamePayload) {
  zorvane_test::TestApp t;
  std::vector<std::string> seen;
  ASSERT_TRUE(t.app->listen("record-toggle", [&](std::string_view p) { seen.emplace_back(p); }).ok());
  ASSERT_TRUE(zorvane_desktop_lib::emit_record_toggle(*t.app).ok());
  EXPECT_EQ(seen, (std::vector<std::string>{"null"}));
}

TEST(GlobalShortcuts, OnlyRegisteredShortcutsReachTheHandler) {
  zorvane::fake::FakePlatform platform;
  int calls = 0;
  std::vector<std::unique_ptr<zorvane::shell::Service>> services;
  services.push_back(std::make_unique<zorvane::shell::GlobalShortcutService>(
      [&](zorvane::shell::App&, const zorvane::shell::Shortcut&, ShortcutState) { ++calls; }));
  zorvane::shell::App app(platform, std::make_shared<zorvane::shell::Config>(),
                          std::make_unique<zorvane::shell::StateRegistry>(), std::move(services), {},
                          nullptr);
  // Before registration the service passes nothing on.
  app.on_shortcut_event(recording_shortcut(), ShortcutState::Pressed);
  EXPECT_EQ(calls, 0);
  ASSERT_TRUE(zorvane_desktop_lib::register_record_shortcut(app, recording_shortcut()).ok());
  app.on_shortcut_event(recording_shortcut(), ShortcutState::Pressed);
  // Control+KeyR lacks Shift, so it does not match the registered shortcut and is dropped; only
  // the earlier exact press counts.
  app.on_shortcut_event({zorvane::shell::kControl, "KeyR"}, ShortcutState::Pressed);
  EXPECT_EQ(calls, 1);
}

TEST(GlobalShortcuts, RefusalsGiveTheFacilityTexts) {
  zorvane::fake::FakePlatform platform;
  std::vector<std::unique_ptr<zorvane::shell::Service>> services;
  // A null handler is enough here because no shortcut event is sent.
  services.push_back(std::make_unique<zorvane::shell::GlobalShortcutService>(nullptr));
  zorvane::shell::App app(platform, std::make_shared<zorvane::shell::Config>(),
                          std::make_unique<zorvane::shell::StateRegistry>(), std::move(services), {},
                          nullptr);
  platform.taken_shortcuts.push_back(recording_shortcut());
  auto taken = zorvane_desktop_lib::register_record_shortcut(app, recording_shortcut());
  ASSERT_FALSE(taken.ok());
  // A taken shortcut is refused with its description appended.
  EXPECT_EQ(taken.error().message, "HotKey already registered: control+shift+KeyR");
  platform.fail("register_shortcut");
  // This is a different shortcut, so the failure comes from the platform call, not from the taken
  // list.
  auto os = zorvane_desktop_lib::register_record_shortcut(app, {zorvane::shell::kAlt, "KeyQ"});
  ASSERT_FALSE(os.ok());
  EXPECT_EQ(os.error().message, "register_shortcut failed");
}

}  // namespace

namespace {

TEST(Emit, InvalidUtf8InAPayloadIsReplacedNotFatal) {
  zorvane_test::TestApp t;
  // The literal is split because b is a hex digit and would join the escape; the invalid byte
  // comes out as the three-byte UTF-8 replacement character.
  ASSERT_TRUE(t.app->emit("deep-link://new-url", zorvane::shell::Json::array({"a\xff" "b"})).ok());
  ASSERT_EQ(t.platform.emitted.size(), 1u);
  EXPECT_EQ(t.platform.emitted[0].second, "[\"a\xEF\xBF\xBD" "b\"]");
}

}  // namespace
