// The tray icon, its menu, its icon events, and minimise-to-tray.
#include "app/tray/tray.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/menu/menu.h"
#include "app/run.h"
#include "menu_fixture.h"

namespace {

using menu_test::Fixture;
using menu_test::Window;
using menu_test::WindowIcon;
using zorvane::shell::EventSink;
using zorvane::shell::MenuItemKind;
using zorvane::shell::MouseButton;
using zorvane::shell::MouseButtonState;
using zorvane::shell::TrayIconEvent;
using zorvane::shell::TrayIconEventKind;
using zorvane::shell::WindowEvent;
using zorvane::shell::WindowEventKind;
using namespace zorvane_desktop_lib::tray;

// The exact request log expected when the main window is revealed: show, then unminimize, then
// focus, in that order.
const std::vector<std::string> kReveal{"show main", "unminimize main", "set_focus main"};
// The same reveal followed by a navigation of the main window's page to /studio.
const std::vector<std::string> kRevealAndStudio{"show main", "unminimize main", "set_focus main",
                                                "eval main window.location.assign('/studio')"};

// The main window hidden after a minimise, the tray built.
struct TrayFixture : Fixture {
  // The hidden state is set directly on the fake window rather than through requests, and the log
  // is cleared afterwards. Handlers therefore start from a hidden, minimised, unfocused window
  // with nothing logged. With Window::Absent, platform.window returns null and this step is
  // skipped.
  explicit TrayFixture(Window window = Window::Open) : Fixture(window) {
    EXPECT_TRUE(build_tray(*app).ok());
    if (auto* w = platform.window("main")) {
      w->visible = false;
      w->minimized = true;
      w->focused = false;
    }
    platform.log.clear();
  }
};

// Building the tray must issue exactly one platform request. The spec is compared field by field
// against the fixture's 2×1 small icon.
TEST(Tray, IsBuiltFromTheBundledIconWithItsMenu) {
  Fixture f;
  ASSERT_TRUE(build_tray(*f.app).ok());
  EXPECT_EQ(f.platform.log, std::vector<std::string>{"create_tray main-tray"});
  const auto& spec = f.platform.trays.at("main-tray");
  EXPECT_EQ(spec.tooltip, "Zorvane");
  EXPECT_EQ(spec.left_click_menu, zorvane::shell::LeftClickMenu::Off);
  EXPECT_EQ(spec.image.width, 2u);
  EXPECT_EQ(spec.image.height, 1u);
  EXPECT_EQ(spec.image.rgba, menu_test::small_icon().rgba);

  // Separators are recorded as "-" so their position in the list is checked. Every item must also
  // carry no accelerator.
  std::vector<std::pair<std::string, std::string>> items;
  for (const auto& item : spec.menu) {
    EXPECT_FALSE(item.accelerator.has_value());
    items.emplace_back(item.kind == MenuItemKind::Separator ? "-" : item.id, item.label);
  }
  EXPECT_EQ(items,
            (std::vector<std::pair<std::string, std::string>>{{"tray-open", "Open Zorvane"},
                                                              {"tray-new", "New Project"},
                                                              {"tray-studio", "Studio"},
                                                              {"-", ""},
                                                              {"tray-quit", "Quit Zorvane"}}));
}

// After create_tray fails, both a menu event and an icon event for main-tray must leave the log
// empty. This shows that no handlers were registered for the tray.
TEST(Tray, AFailedBuildIsReportedAndKeepsNoHandlers) {
  Fixture f;
  f.platform.fail("create_tray");
  const auto built = build_tray(*f.app);
  ASSERT_FALSE(built.ok());
  EXPECT_EQ(built.error().message, "create_tray failed");
  f.platform.log.clear();
  // The log is cleared first, so only requests made by the handlers could appear.
  f.app->on_tray_menu_event("main-tray", "tray-open");
  f.app->on_tray_icon_event(
      {"main-tray", TrayIconEventKind::Click, MouseButton::Left, MouseButtonState::Up});
  EXPECT_TRUE(f.platform.log.empty());
}

// Building with a fixture whose window icon is missing must end the process with a message
// containing "bundled window icon".
TEST(TrayDeathTest, AMissingWindowIconIsFatal) {
  EXPECT_DEATH(
      {
        Fixture f(Window::Open, WindowIcon::Missing);
        (void)build_tray(*f.app);
      },
      "bundled window icon");
}

// A tray menu id and the full request log it must produce.
struct MenuCase {
  std::string id;
  std::vector<std::string> requests;
};

class TrayMenu : public testing::TestWithParam<MenuCase> {};

// The whole log is compared, not just its contents, so the order of requests and the absence of
// extra requests are both checked.
TEST_P(TrayMenu, Acts) {
  TrayFixture f;
  f.app->on_tray_menu_event("main-tray", GetParam().id);
  EXPECT_EQ(f.platform.log, GetParam().requests);
}

// "Tray-Open" differs from a real id only in case, so ids are matched exactly. "m0" and the empty
// id must also produce nothing.
INSTANTIATE_TEST_SUITE_P(
    Items, TrayMenu,
    testing::Values(MenuCase{"tray-open", kReveal}, MenuCase{"tray-new", kRevealAndStudio},
                    MenuCase{"tray-studio", kRevealAndStudio}, MenuCase{"tray-quit", {"exit 0"}},
                    // Anything else does nothing.
                    MenuCase{"Tray-Open", {}}, MenuCase{"m0", {}}, MenuCase{"", {}}),
    [](const testing::TestParamInfo<MenuCase>& param) {
      // Test names may only contain letters, digits and underscores, so "tray-open" becomes
      // "tray_open" and the empty id is named "empty".
      std::string name = param.param.id.empty() ? "empty" : param.param.id;
      for (char& c : name)
        if (c == '-') c = '_';
      return name;
    });

// Checks the fake window's resulting flags, not just the requests in the log.
TEST(TrayMenu, RevealingBringsTheHiddenWindowBackFocused) {
  TrayFixture f;
  f.app->on_tray_menu_event("main-tray", "tray-new");
  EXPECT_TRUE(f.main().visible);
  EXPECT_FALSE(f.main().minimized);
  EXPECT_TRUE(f.main().focused);
}

// With no main window, the reveal items make no request at all, including the /studio navigation.
// Quit does not depend on the window.
TEST(TrayMenu, WithoutAMainWindowOnlyQuitActs) {
  TrayFixture f(Window::Absent);
  for (const char* id : {"tray-open", "tray-new", "tray-studio"})
    f.app->on_tray_menu_event("main-tray", id);
  EXPECT_TRUE(f.platform.log.empty());
  f.app->on_tray_menu_event("main-tray", "tray-quit");
  EXPECT_EQ(f.platform.log, std::vector<std::string>{"exit 0"});
}

// Both menu and icon events carrying a different tray id are ignored.
TEST(TrayMenu, EventsForAnotherTrayAreNotOurs) {
  TrayFixture f;
  f.app->on_tray_menu_event("other-tray", "tray-open");
  f.app->on_tray_icon_event(
      {"other-tray", TrayIconEventKind::Click, MouseButton::Left, MouseButtonState::Up});
  EXPECT_TRUE(f.platform.log.empty());
}

// The tray ids must not act when they reach the menu-bar handler, even after the menu bar is
// built.
TEST(TrayMenu, TrayIdsAtTheMenuBarHandlerDoNothing) {
  TrayFixture f;
  ASSERT_TRUE(zorvane_desktop_lib::menu::build_menu(*f.app).ok());
  f.platform.log.clear();
  for (const char* id : {"tray-open", "tray-new", "tray-studio", "tray-quit"})
    f.app->on_menu_event(id);
  EXPECT_TRUE(f.platform.log.empty());
}

// A service whose exit step leaves a mark on the standard error stream.
class ExitMark final : public zorvane::shell::Service {
 public:
  std::string_view name() const override { return "exit-mark"; }
  // The mark on stderr is what the death test below matches to prove exit cleanup ran.
  void on_exit(zorvane::shell::App&) override { std::fputs("exit step ran\n", stderr); }
};

// Runs in a child process. Exit code 3 means the tray could not be built, and 4 means the quit
// handler returned. The expected outcome is code 0 with the service's exit step having printed,
// even though the platform refuses the exit request.
TEST(TrayMenuDeathTest, QuitThatCannotBeQueuedCleansUpAndEndsWithZero) {
  EXPECT_EXIT(
      {
        zorvane::fake::FakePlatform platform;
        std::vector<std::unique_ptr<zorvane::shell::Service>> services;
        services.push_back(std::make_unique<ExitMark>());
        zorvane::shell::App app(platform,
                                std::make_shared<zorvane::shell::Config>(menu_test::small_config()),
                                std::make_unique<zorvane::shell::StateRegistry>(),
                                std::move(services), zorvane::shell::CommandTable{}, nullptr);
        if (!build_tray(app).ok()) std::_Exit(3);
        platform.fail("exit");
        app.on_tray_menu_event("main-tray", "tray-quit");
        std::_Exit(4);
      },
      testing::ExitedWithCode(0), "exit step ran");
}

struct IconCase {
  const char* name;
  TrayIconEvent event;
  bool reveals;
};

class TrayIcon : public testing::TestWithParam<IconCase> {};

// A reveal must produce exactly kReveal; every other event must produce no request.
TEST_P(TrayIcon, OnlyALeftReleaseReveals) {
  TrayFixture f;
  f.app->on_tray_icon_event(GetParam().event);
  EXPECT_EQ(f.platform.log, GetParam().reveals ? kReveal : std::vector<std::string>{});
}

// Defaults to a left-button release on main-tray, so each case below states only what differs.
TrayIconEvent icon_event(TrayIconEventKind kind, MouseButton button = MouseButton::Left,
                         MouseButtonState state = MouseButtonState::Up) {
  return {"main-tray", kind, button, state};
}

// Only the first case reveals. A left double-click with the button up does not, so the kind must
// be Click as well.
INSTANTIATE_TEST_SUITE_P(
    Events, TrayIcon,
    testing::Values(
        IconCase{"LeftUp", icon_event(TrayIconEventKind::Click), true},
        IconCase{"LeftDown",
                 icon_event(TrayIconEventKind::Click, MouseButton::Left, MouseButtonState::Down),
                 false},
        IconCase{"RightUp", icon_event(TrayIconEventKind::Click, MouseButton::Right), false},
        IconCase{"MiddleUp", icon_event(TrayIconEventKind::Click, MouseButton::Middle), false},
        IconCase{"LeftDoubleClick", icon_event(TrayIconEventKind::DoubleClick), false},
        IconCase{"Enter", icon_event(TrayIconEventKind::Enter), false},
        IconCase{"Move", icon_event(TrayIconEventKind::Move), false},
        IconCase{"Leave", icon_event(TrayIconEventKind::Leave), false}),
    [](const testing::TestParamInfo<IconCase>& param) { return std::string(param.param.name); });

// Each Resized event asks the platform whether the window is minimised, and only a yes leads to a
// hide. Other event kinds ask nothing.
TEST(MinimiseToTray, HidesTheWindowOnlyWhenAResizeFindsItMinimised) {
  Fixture f;
  install_minimise_to_tray(*f.app);

  // The window is not minimised, so the handler asks once and the window stays visible.
  f.app->on_window_event("main", {WindowEventKind::Resized, 0, 0, 800, 600});
  EXPECT_EQ(f.platform.log, std::vector<std::string>{"is_minimized main"});
  EXPECT_TRUE(f.main().visible);

  f.platform.log.clear();
  f.main().minimized = true;
  // Moved makes no request, even with the window minimised.
  f.app->on_window_event("main", {WindowEventKind::Moved});
  EXPECT_TRUE(f.platform.log.empty());
  f.app->on_window_event("main", {WindowEventKind::Resized});
  EXPECT_EQ(f.platform.log, (std::vector<std::string>{"is_minimized main", "hide main"}));
  EXPECT_FALSE(f.main().visible);
}

// If the is_minimized query fails, the window is treated as not minimised and no hide is sent.
TEST(MinimiseToTray, AFailedQuestionHidesNothing) {
  Fixture f;
  install_minimise_to_tray(*f.app);
  f.main().minimized = true;
  f.platform.fail("is_minimized");
  f.app->on_window_event("main", {WindowEventKind::Resized});
  EXPECT_TRUE(f.platform.requests("hide").empty());
}

// The listener is attached only if the main window exists at install time. A window created
// afterwards never gets one, so a later resize asks nothing.
TEST(MinimiseToTray, NoMainWindowAtSetupMeansNoListenerEver) {
  Fixture f(Window::Absent);
  install_minimise_to_tray(*f.app);
  // The window is created on the fake platform directly, bypassing the App.
  ASSERT_TRUE(f.platform.create_window(menu_test::small_config().windows.front()).ok());
  f.main().minimized = true;
  f.platform.log.clear();
  f.app->on_window_event("main", {WindowEventKind::Resized});
  EXPECT_TRUE(f.platform.log.empty());
}

// Runs the whole program. The three then steps minimise the window, click the tray icon and choose
// quit, in that order. Each step reads the window flags right after its event so that the
// handlers' effect is checked.
TEST(TrayProgram, MinimiseHidesTheTrayBringsBackQuitEndsWithZero) {
  zorvane::fake::FakePlatform platform;
  zorvane_desktop_lib::RunOptions options;
  options.make_config = [] {
    return zorvane::shell::Result<zorvane::shell::Config>(menu_test::small_config());
  };
  bool hidden_after_minimise = false, shown_after_click = false;
  platform.then([&](EventSink& sink) {
    platform.window("main")->minimized = true;
    sink.on_window_event("main", {WindowEventKind::Resized});
    hidden_after_minimise = !platform.window("main")->visible;
  });
  platform.then([&](EventSink& sink) {
    sink.on_tray_icon_event(
        {"main-tray", TrayIconEventKind::Click, MouseButton::Left, MouseButtonState::Up});
    auto* w = platform.window("main");
    shown_after_click = w->visible && !w->minimized && w->focused;
  });
  platform.then([](EventSink& sink) { sink.on_tray_menu_event("main-tray", "tray-quit"); });
  // Capturing stderr makes any error printed during the run fail the test. Status 0 is the code
  // quit asks for.
  testing::internal::CaptureStderr();
  const int status = zorvane_desktop_lib::run(platform, options);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(hidden_after_minimise);
  EXPECT_TRUE(shown_after_click);
}

}  // namespace
