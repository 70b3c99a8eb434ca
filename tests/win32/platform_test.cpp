// The Win32 front end as the core drives it: a real window (under Xvfb), the
// event loop, menus, tray, progress and the stand-in web view.
#include "platform/win32/win32_platform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace zorvane::win32 {
namespace {

// Records each callback as a string in call order, so a test can compare the whole sequence at
// once. Window events other than a close request and destruction are not recorded, and neither are
// shortcut details.
struct RecordingSink : shell::EventSink {
  std::vector<std::string> events;
  std::function<void()> ready;
  void on_ready() override {
    events.push_back("ready");
    // The test body runs from here, inside run_event_loop, so every platform call it makes happens
    // on the UI thread with the loop running.
    if (ready) ready();
  }
  void on_window_event(std::string_view label, const shell::WindowEvent& event) override {
    if (event.kind == shell::WindowEventKind::CloseRequested) events.push_back("close " + std::string(label));
    if (event.kind == shell::WindowEventKind::Destroyed) events.push_back("destroyed " + std::string(label));
  }
  void on_menu_event(std::string_view id) override { events.push_back("menu " + std::string(id)); }
  void on_shortcut_event(const shell::Shortcut&, shell::ShortcutState) override { events.push_back("shortcut"); }
  void on_page_call(shell::PageCall call) override {
    events.push_back("call " + call.window_label + " " + call.frame_url + " " + call.payload);
  }
  void on_tray_menu_event(std::string_view tray, std::string_view item) override {
    events.push_back("tray-menu " + std::string(tray) + " " + std::string(item));
  }
  void on_tray_icon_event(const shell::TrayIconEvent& event) override {
    events.push_back("tray-icon " + event.tray_id + (event.button == shell::MouseButton::Left ? " left" : " other"));
  }
};

// Records each progress call as text and always returns S_OK, so the test sees exactly the flags
// and completed/total pair passed down. The vector it writes to is owned by the fixture.
struct RecordingTarget final : ProgressTarget {
  std::vector<std::string>* calls;
  explicit RecordingTarget(std::vector<std::string>* out) : calls(out) {}
  HRESULT set_state(HWND, int flags) override {
    calls->push_back("state " + std::to_string(flags));
    return S_OK;
  }
  HRESULT set_value(HWND, ULONGLONG completed, ULONGLONG total) override {
    calls->push_back("value " + std::to_string(completed) + "/" + std::to_string(total));
    return S_OK;
  }
};

// The first test reads back the title, URL and engine_args; the size limits and theme are not
// checked here.
shell::WindowConfig main_config() {
  shell::WindowConfig config;
  config.label = "main";
  config.url = "https://zorvane.example/login";
  config.title = "Zorvane";
  config.width = 1024;
  config.height = 700;
  config.min_width = 800;
  config.min_height = 600;
  config.theme = shell::Theme::Dark;
  config.engine_args = "--force_high_performance_gpu";
  return config;
}

class PlatformTest : public ::testing::Test {
 protected:
  Win32Platform platform{stand_in_factory()};
  RecordingSink sink;
  std::vector<std::string> progress_calls;

  void SetUp() override {
    // Every target the factory creates appends to the same progress_calls, so the order covers all
    // targets.
    platform.set_progress_target_factory(
        [this] { return std::unique_ptr<ProgressTarget>(new RecordingTarget(&progress_calls)); });
  }
  // Runs the loop: `body` on the ready event, then the loop until it ends.
  int run(std::function<void()> body) {
    // Stored before the loop starts, because on_ready fires from within run_event_loop.
    sink.ready = std::move(body);
    // A test that goes wrong ends its loop with 99 instead of hanging.
    const UINT_PTR watchdog = SetTimer(nullptr, 0, 30000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(99); });
    const int code = platform.run_event_loop(sink);
    // Removed so that a pending timer on this thread cannot end a later test's loop.
    KillTimer(nullptr, watchdog);
    return code;
  }
};

TEST_F(PlatformTest, WindowIsCreatedWithItsWebViewAndOperatesByLabel) {
  const int code = run([&] {
    ASSERT_TRUE(platform.create_window(main_config()).ok());
    EXPECT_FALSE(platform.create_window(main_config()).ok());  // one window per label
    EXPECT_TRUE(platform.window_exists("main"));
    HWND hwnd = platform.window_handle("main");
    ASSERT_NE(hwnd, nullptr);
    wchar_t title[64];
    GetWindowTextW(hwnd, title, 64);
    EXPECT_STREQ(title, L"Zorvane");

    auto* view = dynamic_cast<StandInWebView*>(platform.web_view("main"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->options().engine_args, "--force_high_performance_gpu");
    EXPECT_EQ(view->url, "https://zorvane.example/login");
    EXPECT_TRUE(platform.eval_script("main", "window.location.assign('/studio')").ok());
    EXPECT_TRUE(platform.set_zoom("main", 1.25).ok());
    EXPECT_EQ(view->zoom, 1.25);
    EXPECT_EQ(view->log.back(), "zoom 1.250000");
    // An unknown label fails instead of reaching any view.
    EXPECT_FALSE(platform.eval_script("nope", "x").ok());
    // A page message reaches the core with the frame's URL.
    view->deliver({"https://zorvane.example/studio", true, "{\"cmd\":\"allow_sleep\"}"});

    // Minimise, then reveal: show, unminimise, focus.
    ShowWindow(hwnd, SW_MINIMIZE);
    EXPECT_TRUE(platform.is_minimized("main").value());
    EXPECT_TRUE(platform.show("main").ok());
    EXPECT_TRUE(platform.unminimize("main").ok());
    EXPECT_TRUE(platform.set_focus("main").ok());
    // The window must read as restored, and then as visible, only after show, unminimize and
    // set_focus have run in that order.
    EXPECT_FALSE(platform.is_minimized("main").value());
    EXPECT_TRUE(platform.is_visible("main").value());

    EXPECT_TRUE(platform.hide("main").ok());
    EXPECT_FALSE(platform.is_visible("main").value());
    EXPECT_TRUE(platform.show("main").ok());

    EXPECT_TRUE(platform.set_always_on_top("main", true).ok());
    EXPECT_TRUE(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(platform.set_always_on_top("main", false).ok());
    EXPECT_FALSE(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);

    // Full screen covers the monitor without a frame, and comes back.
    const LONG_PTR framed = GetWindowLongPtrW(hwnd, GWL_STYLE);
    EXPECT_TRUE(platform.set_fullscreen("main", true).ok());
    EXPECT_TRUE(platform.is_fullscreen("main").value());
    EXPECT_FALSE(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CAPTION);
    EXPECT_TRUE(platform.set_fullscreen("main", false).ok());
    EXPECT_FALSE(platform.is_fullscreen("main").value());
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CAPTION, framed & WS_CAPTION);

    // The user closes the window: the last one gone ends the loop with 0.
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
  });
  // A 0 here means the last window closing ended the loop, not the watchdog's 99. The events show
  // the close request before destruction and nothing else besides ready and the page call.
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(platform.window_exists("main"));
  EXPECT_EQ(sink.events, (std::vector<std::string>{
                             "ready", "call main https://zorvane.example/studio {\"cmd\":\"allow_sleep\"}",
                             "close main", "destroyed main"}));
}

// Worked trace: Normal at 50 gives "state 2" then "value 50/100", and None gives "state 0" with no
// value. Normal at 120 gives "state 2" then "value 100/100", so a percentage above 100 is reported
// as 100.
TEST_F(PlatformTest, ProgressIsQueuedAndAppliedInOrder) {
  const int code = run([&] {
    ASSERT_TRUE(platform.create_window(main_config()).ok());
    EXPECT_TRUE(platform.set_progress("main", shell::ProgressStatus::Normal, 50).ok());
    EXPECT_TRUE(platform.set_progress("main", shell::ProgressStatus::None, std::nullopt).ok());
    EXPECT_TRUE(platform.set_progress("main", shell::ProgressStatus::Normal, 120).ok());
    EXPECT_TRUE(progress_calls.empty());  // applied when the loop gets to it
    // An unknown label is refused at call time and adds nothing to the queue.
    EXPECT_FALSE(platform.set_progress("gone", shell::ProgressStatus::Normal, 1).ok());
    // The exit is posted behind the queued updates, and the recorded calls show they were applied
    // before the loop ended with 3.
    EXPECT_TRUE(platform.post([&] { EXPECT_TRUE(platform.request_exit(3).ok()); }));
  });
  EXPECT_EQ(code, 3);
  EXPECT_EQ(progress_calls, (std::vector<std::string>{"state 2", "value 50/100", "state 0", "state 2",
                                                      "value 100/100"}));
}

TEST_F(PlatformTest, PostAndExitFromAnotherThread) {
  std::thread worker;
  bool ran_on_ui = false;
  const int code = run([&] {
    EXPECT_TRUE(platform.on_ui_thread());
    // The worker captures locals by reference and is joined only after run returns. Its posted
    // task must run on the UI thread before request_exit(5) ends the loop.
    worker = std::thread([&] {
      EXPECT_FALSE(platform.on_ui_thread());
      EXPECT_TRUE(platform.post([&] { ran_on_ui = platform.on_ui_thread(); }));
      EXPECT_TRUE(platform.request_exit(5).ok());
    });
  });
  worker.join();
  EXPECT_EQ(code, 5);
  EXPECT_TRUE(ran_on_ui);
  EXPECT_FALSE(platform.post([] {}));  // the loop is gone
}

TEST_F(PlatformTest, MenuCommandsReachTheCoreAndQuitEndsTheLoop) {
  shell::MenuBar bar;
  bar.submenus.push_back(shell::MenuItem::submenu(
      "Zorvane", {shell::MenuItem::plain("m0", "About Zorvane"),
                  shell::MenuItem::standard_item(shell::StandardAction::Quit)}));
  // Quit's command ends the loop with 0 and adds no event, unlike the plain item, which reports
  // its id. GetMenu shows that set_app_menu attached the bar to the window.
  const int code = run([&] {
    ASSERT_TRUE(platform.create_window(main_config()).ok());
    ASSERT_TRUE(platform.set_app_menu(bar).ok());
    HWND hwnd = platform.window_handle("main");
    HMENU app = GetSubMenu(GetMenu(hwnd), 0);
    ASSERT_NE(app, nullptr);
    // Posted rather than sent, so both commands are handled in order once the body has returned to
    // the loop.
    PostMessageW(hwnd, WM_COMMAND, GetMenuItemID(app, 0), 0);
    PostMessageW(hwnd, WM_COMMAND, GetMenuItemID(app, 1), 0);  // "&Exit"
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(sink.events, (std::vector<std::string>{"ready", "menu m0"}));
}

TEST_F(PlatformTest, TrayIconLeftReleaseReportsAndComesBackAfterTaskbarRestart) {
  shell::TrayIconSpec spec;
  spec.id = "main-tray";
  spec.tooltip = "Zorvane";
  // A 2×2 RGBA image takes 2·2·4 = 16 bytes, all set to 0xff here.
  spec.image.width = spec.image.height = 2;
  spec.image.rgba.assign(16, 0xff);
  spec.menu = {shell::MenuItem::plain("tray-open", "Open Zorvane")};
  run([&] {
    ASSERT_TRUE(platform.create_tray(spec).ok());
    ASSERT_NE(platform.tray(), nullptr);
    EXPECT_NE(platform.tray()->icon(), nullptr);
    EXPECT_EQ(platform.tray()->tooltip(), L"Zorvane");
    HWND owner = platform.message_window();
    // SendMessageW runs the owner window's handler synchronously, so each message is handled
    // before the next one is sent.
    SendMessageW(owner, kTrayMessage, 1, WM_LBUTTONDOWN);
    SendMessageW(owner, kTrayMessage, 1, WM_LBUTTONUP);
    // The shell broadcasts the registered TaskbarCreated message when the taskbar restarts; this
    // covers the restart case, and the loop must still be running afterwards.
    SendMessageW(owner, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(platform.request_exit(0).ok());
  });
  // The sink records only the tray id and the button, so these two entries do not show which
  // message produced each.
  EXPECT_EQ(sink.events, (std::vector<std::string>{"ready", "tray-icon main-tray left", "tray-icon main-tray left"}));
}

// translate works without a window: only WM_RBUTTONUP sets open_menu, and WM_LBUTTONUP yields a
// Click event in the Up state.
TEST(TrayIcon, OnlyTheRightReleaseOpensTheMenu) {
  shell::TrayIconSpec spec;
  spec.id = "t";
  TrayIcon tray(nullptr, 1, spec);
  EXPECT_FALSE(tray.translate(WM_LBUTTONUP).open_menu);
  EXPECT_TRUE(tray.translate(WM_RBUTTONUP).open_menu);
  EXPECT_FALSE(tray.translate(WM_RBUTTONDOWN).open_menu);
  auto up = tray.translate(WM_LBUTTONUP).icon;
  ASSERT_TRUE(up.has_value());
  EXPECT_EQ(up->kind, shell::TrayIconEventKind::Click);
  EXPECT_EQ(up->state, shell::MouseButtonState::Up);
  spec.tooltip = std::string(200, 'x');  // the system keeps 127 units and the NUL
  EXPECT_EQ(TrayIcon(nullptr, 1, spec).tooltip().size(), 127u);
}

// SetThreadExecutionState returns the previous state, so the second call reports exactly the flags
// the platform passed on.
TEST(ExecutionStateThroughPlatform, FlagsGoToTheSystemAsGiven) {
  Win32Platform platform{stand_in_factory()};
  EXPECT_TRUE(platform.set_execution_state(0x80000003).ok());
  EXPECT_EQ(SetThreadExecutionState(0x80000000), 0x80000003u);
}

}  // namespace
}  // namespace zorvane::win32
