/*
 * Runs the Windows front end on one UI thread, the thread that constructs Win32Platform. It owns a
 * hidden message window, the labelled top-level windows with their web views, the app menu, tray
 * icon, hot keys and single-instance guard, and forwards what happens in them to the EventSink
 * passed to run_event_loop. Other threads reach the loop through post, which queues a task under a
 * mutex and wakes the message window; drain_posted runs the queue on the UI thread. Each window
 * finds its owner through a pointer kept in GWLP_USERDATA, and sink calls happen only while
 * run_event_loop is running.
 */
#include "platform/win32/win32_platform.h"

#include <dwmapi.h>
#include <shellapi.h>

#include <cmath>

#include "platform/win32/app_data.h"
#include "platform/win32/keys.h"
#include "platform/win32/registry_autostart.h"
#include "platform/win32/text.h"

namespace zorvane::win32 {

namespace {

// The message class is registered by the constructor, the window class by the first create_window.
constexpr wchar_t kWindowClass[] = L"Zorvane.Window";
constexpr wchar_t kMessageClass[] = L"Zorvane.Messages";
// Private messages to the message window: run queued tasks, and quit with the code in wParam; all
// stay below kTrayMessage.
constexpr UINT kPostedMessage = WM_APP + 1;
constexpr UINT kExitMessage = WM_APP + 2;
constexpr UINT kProgressMessage = WM_APP + 3;
// One release-watch timer on the message window and one tray icon with uid 1.
constexpr UINT_PTR kReleaseTimer = 1;
constexpr UINT kTrayUid = 1;
constexpr DWORD kDarkModeAttribute = 20;  // DWMWA_USE_IMMERSIVE_DARK_MODE

shell::Error no_window(std::string_view label) { return shell::Error("window not found: " + std::string(label)); }

// Scales logical pixels at 96 per inch to the system DPI and rounds half away from zero: 800 at
// 144 DPI gives 1200, 100.5 at 96 gives 101.
int to_physical(double logical, UINT dpi) { return static_cast<int>(std::lround(logical * dpi / 96.0)); }

// GetLastError is read at once, before another call can overwrite it.
shell::Status from_bool(BOOL ok) {
  if (!ok) return os_error(GetLastError());
  return shell::ok();
}

}  // namespace

Win32Platform::Win32Platform(WebViewFactory web_views)
    : web_views_(std::move(web_views)), ui_thread_(GetCurrentThreadId()), progress_factory_(make_taskbar_list) {
  HINSTANCE module = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = message_proc;
  wc.hInstance = module;
  wc.lpszClassName = kMessageClass;
  RegisterClassExW(&wc);
  // A hidden top-level window (not message-only): it receives the hot keys,
  // the tray's notifications and the "TaskbarCreated" broadcast.
  message_window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kMessageClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                    nullptr, module, this);
  // The shell broadcasts this registered message when the task bar restarts, and
  // message_window_message re-adds the tray icon on it; 0 means registration failed.
  taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
  // Hot keys are registered against the message window, so WM_HOTKEY arrives in
  // message_window_message.
  hotkeys_ = std::make_unique<HotKeys>(message_window_);
}

Win32Platform::~Win32Platform() {
  // The tray entry is removed while its owner, the message window, still exists.
  tray_.reset();
  hotkeys_.reset();
  for (auto& [label, window] : windows_) {
    window->view.reset();
    if (window->hwnd) {
      // Clearing GWLP_USERDATA first sends this window's destruction messages to DefWindowProcW,
      // so WM_DESTROY does not erase from windows_ while this loop walks it.
      SetWindowLongPtrW(window->hwnd, GWLP_USERDATA, 0);
      DestroyWindow(window->hwnd);
    }
  }
  windows_.clear();
  if (menu_) destroy_menu(*menu_);
  if (message_window_) {
    // The message window's pointer to this object is cleared for the same reason before it is
    // destroyed.
    SetWindowLongPtrW(message_window_, GWLP_USERDATA, 0);
    DestroyWindow(message_window_);
  }
  // The single-instance guard goes last, so the session stays claimed until everything else is
  // gone.
  single_instance_.reset();
}

// --- Event loop ---

int Win32Platform::run_event_loop(shell::EventSink& sink) {
  // sink_ is set before on_ready, so work started there can already report events.
  sink_ = &sink;
  sink.on_ready();
  MSG msg{};
  int code = 0;
  for (;;) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // WM_QUIT ends the loop with its wParam as the exit code, e.g. request_exit(3) makes this
    // return 3; a GetMessageW error returns 1.
    if (got == 0) {
      code = static_cast<int>(msg.wParam);
      break;
    }
    if (got == -1) {
      code = 1;
      break;
    }
    // The app menu's accelerators are translated only for the "main" window; a translated key is
    // handled there and not dispatched again.
    if (menu_ && menu_->accelerators) {
      if (NativeWindow* main = find("main");
          main && TranslateAcceleratorW(main->hwnd, menu_->accelerators, &msg))
        continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  {
    // From here post refuses new tasks, and tasks still queued are dropped without running.
    std::lock_guard<std::mutex> lock(posted_mutex_);
    loop_ended_ = true;
    posted_.clear();
  }
  // Events are no longer delivered once the loop has returned.
  sink_ = nullptr;
  return code;
}

bool Win32Platform::post(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(posted_mutex_);
    // The task is queued before the wake-up message is posted, so the drain that message triggers
    // finds it.
    if (loop_ended_ || !message_window_) return false;
    posted_.push_back(std::move(task));
  }
  // One wake-up per task; a single drain empties the whole queue, so later wake-ups may find
  // nothing to do.
  return PostMessageW(message_window_, kPostedMessage, 0, 0) != 0;
}

void Win32Platform::drain_posted() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard<std::mutex> lock(posted_mutex_);
      if (posted_.empty()) return;
      // Each task is taken under the lock but run outside it, so a task can call post without
      // deadlock, and tasks it queues run in this same pass.
      task = std::move(posted_.front());
      posted_.pop_front();
    }
    task();
  }
}

shell::Status Win32Platform::request_exit(int code) {
  // PostQuitMessage only affects the calling thread's queue, so from another thread the code
  // travels in kExitMessage and the UI thread posts the quit.
  if (on_ui_thread()) {
    PostQuitMessage(code);
    return shell::ok();
  }
  if (!PostMessageW(message_window_, kExitMessage, static_cast<WPARAM>(code), 0)) return os_error(GetLastError());
  return shell::ok();
}

// --- Windows ---

Win32Platform::NativeWindow* Win32Platform::find(std::string_view label) const {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

shell::Result<Win32Platform::NativeWindow*> Win32Platform::require(std::string_view label) const {
  NativeWindow* window = find(label);
  // A window whose handle is not set yet counts as missing; window_proc sets it on WM_NCCREATE.
  if (!window || !window->hwnd) return no_window(label);
  return window;
}

HWND Win32Platform::window_handle(std::string_view label) const {
  NativeWindow* window = find(label);
  return window ? window->hwnd : nullptr;
}

WebView* Win32Platform::web_view(std::string_view label) const {
  NativeWindow* window = find(label);
  return window ? window->view.get() : nullptr;
}

shell::Status Win32Platform::create_window(const shell::WindowConfig& config) {
  // Labels are unique; a duplicate is refused before anything is created.
  if (find(config.label)) return shell::Error("a window with the label " + config.label + " already exists");
  HINSTANCE module = GetModuleHandleW(nullptr);
  // Registration runs once per process, on the first call; the result is kept, so a failed
  // registration makes every later call fail too.
  static const bool registered = [module] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = window_proc;
    wc.hInstance = module;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hIcon = LoadIconW(module, MAKEINTRESOURCEW(32512));
    wc.lpszClassName = kWindowClass;
    return RegisterClassExW(&wc) != 0;
  }();
  if (!registered) return shell::Error("the window class could not be registered");

  const UINT dpi = GetDpiForSystem();
  // Undecorated windows are bare popups; each false flag clears its frame part from the style.
  DWORD style = config.decorations ? WS_OVERLAPPEDWINDOW : WS_POPUP;
  if (!config.resizable) style &= ~static_cast<DWORD>(WS_THICKFRAME);
  if (!config.maximizable) style &= ~static_cast<DWORD>(WS_MAXIMIZEBOX);
  if (!config.minimizable) style &= ~static_cast<DWORD>(WS_MINIMIZEBOX);
  DWORD ex_style = 0;
  if (config.always_on_top) ex_style |= WS_EX_TOPMOST;
  if (config.skip_taskbar) ex_style |= WS_EX_TOOLWINDOW;

  // The configured size is the client area's; the frame comes on top.
  RECT rect{0, 0, to_physical(config.width, dpi), to_physical(config.height, dpi)};
  // Grows the client rectangle by this style's frame, so the configured size is what ends up
  // inside the frame.
  AdjustWindowRectEx(&rect, style, FALSE, ex_style);
  const int outer_w = rect.right - rect.left, outer_h = rect.bottom - rect.top;
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
  // Explicit coordinates need both x and y; otherwise center places the outer rectangle in the
  // primary work area, and with neither the system picks the place.
  if (config.x && config.y) {
    x = to_physical(*config.x, dpi);
    y = to_physical(*config.y, dpi);
  } else if (config.center) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Example: a work area 1920 wide starting at 0 and an outer width of 820 give x = (1920 - 820)
    // / 2 = 550.
    x = work.left + ((work.right - work.left) - outer_w) / 2;
    y = work.top + ((work.bottom - work.top) - outer_h) / 2;
  }

  auto window = std::make_unique<NativeWindow>();
  window->label = config.label;
  window->platform = this;
  // The minimum is kept as an outer size so WM_GETMINMAXINFO can use it directly; both dimensions
  // must be configured.
  if (config.min_width && config.min_height) {
    RECT min{0, 0, to_physical(*config.min_width, dpi), to_physical(*config.min_height, dpi)};
    AdjustWindowRectEx(&min, style, FALSE, ex_style);
    window->min_track = {min.right - min.left, min.bottom - min.top};
  }
  // The map owns the NativeWindow before the window exists; raw goes in as the creation parameter,
  // and window_proc stores it in GWLP_USERDATA.
  NativeWindow* raw = window.get();
  windows_.emplace(config.label, std::move(window));
  HWND hwnd = CreateWindowExW(ex_style, kWindowClass, widen(config.title).c_str(), style, x, y, outer_w, outer_h,
                              nullptr, nullptr, module, raw);
  if (!hwnd) {
    // The error is read before erase, which could change it.
    const DWORD code = GetLastError();
    windows_.erase(config.label);
    return os_error(code);
  }
  raw->hwnd = hwnd;
  if (config.theme == shell::Theme::Dark) {
    const BOOL dark = TRUE;
    DwmSetWindowAttribute(hwnd, kDarkModeAttribute, &dark, sizeof dark);
  }

  WebViewOptions options;
  options.engine_args = config.engine_args;
  options.start_url = config.url;
  options.zoom_hotkeys = config.engine_zoom_hotkeys;
  options.devtools = config.devtools;
  // The callback captures the label, not a NativeWindow pointer, and drops messages while no loop
  // runs.
  options.on_message = [this, label = config.label](PageMessage message) {
    if (!sink_) return;
    shell::PageCall call;
    call.window_label = label;
    call.frame_url = std::move(message.frame_url);
    call.main_frame = message.main_frame;
    call.payload = std::move(message.body);
    sink_->on_page_call(std::move(call));
  };
  auto view = web_views_(hwnd, options);
  // DestroyWindow runs WM_DESTROY, which already erases the entry, reports Destroyed and, if no
  // window remains, posts a quit; the erase after it then finds nothing.
  if (!view.ok()) {
    DestroyWindow(hwnd);
    windows_.erase(config.label);
    return view.error();
  }
  raw->view = std::move(view).value();
  RECT client{};
  GetClientRect(hwnd, &client);
  // The view is sized to the client area once here; later sizes come from WM_SIZE.
  raw->view->resize(client);

  // maximized takes precedence over visible; a false focus shows the window without activating it.
  if (config.maximized) ShowWindow(hwnd, SW_SHOWMAXIMIZED);
  else if (config.visible) ShowWindow(hwnd, config.focus ? SW_SHOW : SW_SHOWNOACTIVATE);
  // set_fullscreen saves the current style and placement, which the way back from fullscreen
  // restores.
  if (config.fullscreen) (void)set_fullscreen(config.label, true);
  // The app menu bar goes only on "main"; a menu set before main existed is attached here.
  if (menu_ && config.label == "main") SetMenu(hwnd, menu_->bar);
  return shell::ok();
}

bool Win32Platform::window_exists(std::string_view label) const { return find(label) != nullptr; }

std::vector<std::string> Win32Platform::window_labels() const {
  std::vector<std::string> labels;
  for (const auto& [label, window] : windows_) labels.push_back(label);
  return labels;
}

shell::Status Win32Platform::show(std::string_view label) {
  auto window = require(label);
  if (!window.ok()) return window.error();
  ShowWindow((*window)->hwnd, SW_SHOW);
  return shell::ok();
}

shell::Status Win32Platform::hide(std::string_view label) {
  auto window = require(label);
  if (!window.ok()) return window.error();
  ShowWindow((*window)->hwnd, SW_HIDE);
  return shell::ok();
}

shell::Status Win32Platform::unminimize(std::string_view label) {
  auto window = require(label);
  if (!window.ok()) return window.error();
  if (IsIconic((*window)->hwnd)) ShowWindow((*window)->hwnd, SW_RESTORE);
  return shell::ok();
}

shell::Status Win32Platform::set_focus(std::string_view label) {
  auto window = require(label);
  if (!window.ok()) return window.error();
  HWND hwnd = (*window)->hwnd;
  // The system lets a process take the foreground only in some situations;
  // bringing the window to the top and focusing it is what is left otherwise.
  SetForegroundWindow(hwnd);
  BringWindowToTop(hwnd);
  SetFocus(hwnd);
  return shell::ok();
}

shell::Result<bool> Win32Platform::is_minimized(std::string_view label) {
  auto window = require(label);
  if (!window.ok()) return window.error();
  return IsIconic((*window)->hwnd) != 0;
}

shell::Result<bool> Win32Platform::is_fullscreen(std::string_view label) {
  auto window = require(label);
  if (!window.ok()) return window.error();
  return (*window)->fullscreen;
}

shell::Status Win32Platform::set_fullscreen(std::string_view label, bool on) {
  auto found = require(label);
  if (!found.ok()) return found.error();
  NativeWindow& window = **found;
  // A repeated request changes nothing, so the saved style and placement are never overwritten
  // with the fullscreen ones.
  if (on == window.fullscreen) return shell::ok();
  HWND hwnd = window.hwnd;
  if (on) {
    window.saved_style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    window.saved_placement.length = sizeof window.saved_placement;
    GetWindowPlacement(hwnd, &window.saved_placement);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor))
      return shell::Error("no monitor for the window");
    // The frame bits are removed and the window covers the whole monitor, not just its work area.
    SetWindowLongPtrW(hwnd, GWL_STYLE, (window.saved_style & ~WS_OVERLAPPEDWINDOW) | WS_POPUP);
    SetWindowPos(hwnd, HWND_TOP, monitor.rcMonitor.left, monitor.rcMonitor.top,
                 monitor.rcMonitor.right - monitor.rcMonitor.left, monitor.rcMonitor.bottom - monitor.rcMonitor.top,
                 SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
  } else {
    // The way back restores the style, then the placement; SWP_FRAMECHANGED makes the frame redraw
    // to match.
    SetWindowLongPtrW(hwnd, GWL_STYLE, window.saved_style);
    SetWindowPlacement(hwnd, &window.saved_placement);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
  }
  window.fullscreen = on;
  return shell::ok();
}

shell::Status Win32Platform::set_always_on_top(std::string_view label, bool on) {
  auto window = require(label);
  if (!window.ok()) return window.error();
  return from_bool(SetWindowPos((*window)->hwnd, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                                SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
}

shell::Status Win32Platform::set_progress(std::string_view label, std::optional<shell::ProgressStatus> status,
                                          std::optional<std::uint64_t> value) {
  auto window = require(label);
  if (!window.ok()) return window.error();
  // Queued to the loop like any window message; applied in order.
  HWND hwnd = (*window)->hwnd;
  const bool queued = post([this, hwnd, status, value] {
    // The task-bar object is made on first use on the UI thread, and the factory is tried again on
    // each task while creation fails.
    if (!progress_ && progress_factory_) progress_ = progress_factory_();
    // The window may have closed before the task ran; then nothing is done, and a failing call is
    // ignored.
    if (progress_ && IsWindow(hwnd)) (void)apply_progress(*progress_, hwnd, status, value);
  });
  // post fails once the loop has ended or when there is no message window.
  if (!queued) return shell::Error("the event loop is gone");
  return shell::ok();
}

// --- Web view ---

shell::Status Win32Platform::eval_script(std::string_view label, std::string_view script) {
  WebView* view = web_view(label);
  if (!view) return no_window(label);
  return view->eval_script(script);
}

shell::Status Win32Platform::set_zoom(std::string_view label, double factor) {
  WebView* view = web_view(label);
  if (!view) return no_window(label);
  return view->set_zoom(factor);
}

shell::Status Win32Platform::emit_to_pages(std::string_view event, std::string_view payload_json) {
  // The event name passed the bridge's name rule; the payload is JSON already.
  const std::string message = "{\"event\":\"" + std::string(event) + "\",\"payload\":" + std::string(payload_json) + "}";
  // Each window with a view gets the same text; a failure in one view does not stop the rest, and
  // the result is always ok.
  for (const auto& [label, window] : windows_)
    if (window->view) (void)window->view->post_to_page(message);
  return shell::ok();
}

// --- System services ---

shell::Status Win32Platform::set_execution_state(std::uint32_t flags) {
  // SetThreadExecutionState returns 0 on failure; the state it sets belongs to the calling thread.
  if (SetThreadExecutionState(static_cast<EXECUTION_STATE>(flags)) == 0) return os_error(GetLastError());
  return shell::ok();
}

std::optional<shell::ShortcutError> Win32Platform::register_global_shortcut(const shell::Shortcut& shortcut) {
  // Registration and conflict reporting are left to hotkeys_; its error, if any, is the result.
  return hotkeys_->add(shortcut);
}

void Win32Platform::watch_release(const shell::Shortcut& shortcut) {
  held_ = shortcut;
  // Polls every 30 ms until the shortcut's key is up; the timer id is fixed, so a new press
  // replaces the shortcut being watched.
  SetTimer(message_window_, kReleaseTimer, 30, nullptr);
}

shell::Status Win32Platform::open_url(std::string_view url) {
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", widen(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW reports success with a value above 32; smaller values are error codes and become
  // the error's code.
  if (result <= 32) return shell::Error("failed to open " + std::string(url), static_cast<int>(result));
  return shell::ok();
}

// --- Menus and tray ---

shell::Status Win32Platform::set_app_menu(const shell::MenuBar& menu) {
  // The new menu is rendered and attached before the old one is destroyed, so a failure leaves the
  // old menu in place.
  auto rendered = render_menu(menu);
  if (!rendered.ok()) return rendered.error();
  // With no main window the menu is just kept, and create_window attaches it later.
  if (NativeWindow* main = find("main"); main && main->hwnd) {
    if (!SetMenu(main->hwnd, rendered->bar)) {
      const DWORD code = GetLastError();
      destroy_menu(*rendered);
      return os_error(code);
    }
  }
  if (menu_) destroy_menu(*menu_);
  menu_ = std::move(rendered).value();
  return shell::ok();
}

shell::Status Win32Platform::create_tray(const shell::TrayIconSpec& spec) {
  auto tray = std::make_unique<TrayIcon>(message_window_, kTrayUid, spec);
  // tray_ is replaced only after add succeeds; on failure the previous icon stays.
  if (shell::Status s = tray->add(); !s.ok()) return s;
  tray_ = std::move(tray);
  return shell::ok();
}

// --- Geometry ---

shell::Result<shell::PhysicalSize> Win32Platform::inner_size(std::string_view label) {
  auto window = require(label);
  if (!window.ok()) return window.error();
  RECT rect{};
  if (!GetClientRect((*window)->hwnd, &rect)) return os_error(GetLastError());
  return shell::PhysicalSize{static_cast<std::uint32_t>(rect.right - rect.left),
                             static_cast<std::uint32_t>(rect.bottom - rect.top)};
}

shell::Result<shell::PhysicalPosition> Win32Platform::outer_position(std::string_view label) {
  auto window = require(label);
  if (!window.ok()) return window.error();
  RECT rect{};
  if (!GetWindowRect((*window)->hwnd, &rect)) return os_error(GetLastError());
  // The outer position is the window rectangle's top-left in screen coordinates, frame included.
  return shell::PhysicalPosition{rect.left, rect.top};
}

shell::Result<bool> Win32Platform::is_maximized(std::string_view label) {
  auto window = require(label);
  if (!window.ok()) return window.error();
  return IsZoomed((*window)->hwnd) != 0;
}

shell::Result<bool> Win32Platform::is_visible(std::string_view label) {
  auto window = require(label);
  if (!window.ok()) return window.error();
  return IsWindowVisible((*window)->hwnd) != 0;
}

shell::Result<bool> Win32Platform::is_decorated(std::string_view label) {
  auto window = require(label);
  if (!window.ok()) return window.error();
  // Decorated means both caption bits, border and dialog frame, are set.
  return (GetWindowLongPtrW((*window)->hwnd, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
}

shell::Result<std::vector<shell::MonitorArea>> Win32Platform::available_monitors(std::string_view) {
  std::vector<shell::MonitorArea> monitors;
  // Lists every monitor's full rectangle in virtual-screen coordinates, whatever the label.
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR, HDC, LPRECT rect, LPARAM data) -> BOOL {
        reinterpret_cast<std::vector<shell::MonitorArea>*>(data)->push_back(
            {{rect->left, rect->top},
             {static_cast<std::uint32_t>(rect->right - rect->left), static_cast<std::uint32_t>(rect->bottom - rect->top)}});
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

shell::Status Win32Platform::set_decorations(std::string_view label, bool on) {
  auto window = require(label);
  if (!window.ok()) return window.error();
  HWND hwnd = (*window)->hwnd;
  LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  // Switches between the full frame and a bare popup; SWP_FRAMECHANGED makes the new frame take
  // effect without moving or resizing.
  style = on ? ((style & ~static_cast<LONG_PTR>(WS_POPUP)) | WS_OVERLAPPEDWINDOW)
             : ((style & ~static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW)) | WS_POPUP);
  SetWindowLongPtrW(hwnd, GWL_STYLE, style);
  return from_bool(SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                                SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED));
}

shell::Status Win32Platform::set_outer_position(std::string_view label, shell::PhysicalPosition position) {
  auto window = require(label);
  if (!window.ok()) return window.error();
  return from_bool(SetWindowPos((*window)->hwnd, nullptr, position.x, position.y, 0, 0,
                                SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
}

shell::Status Win32Platform::set_inner_size(std::string_view label, shell::PhysicalSize size) {
  auto window = require(label);
  if (!window.ok()) return window.error();
  HWND hwnd = (*window)->hwnd;
  RECT rect{0, 0, static_cast<LONG>(size.width), static_cast<LONG>(size.height)};
  // The size is the client area's: the frame and, when present, the menu bar are added, so an
  // 800x600 request leaves 800x600 inside.
  AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)), GetMenu(hwnd) != nullptr,
                     static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)));
  return from_bool(SetWindowPos(hwnd, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                                SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
}

shell::Status Win32Platform::maximize(std::string_view label) {
  auto window = require(label);
  if (!window.ok()) return window.error();
  ShowWindow((*window)->hwnd, SW_MAXIMIZE);
  return shell::ok();
}

// --- Process and session ---

std::vector<std::string> Win32Platform::command_line() const { return command_line_utf8(); }

shell::Result<std::string> Win32Platform::current_dir() const {
  // With no buffer the call returns the size including the NUL; the second call returns the length
  // without it, so got must be below n.
  const DWORD n = GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return os_error(GetLastError());
  std::wstring dir(n, L'\0');
  const DWORD got = GetCurrentDirectoryW(n, dir.data());
  if (got == 0 || got >= n) return os_error(GetLastError());
  dir.resize(got);
  return narrow(dir);
}

shell::Result<std::string> Win32Platform::executable_path() const {
  auto path = win32::executable_path();
  if (!path.ok()) return path.error();
  return narrow(*path);
}

shell::Result<std::string> Win32Platform::config_dir() const {
  auto dir = roaming_app_data();
  if (!dir.ok()) return dir.error();
  return narrow(*dir);
}

std::shared_ptr<shell::AutostartStore> Win32Platform::autostart_store() {
  return std::make_shared<RegistryAutostartStore>();
}

shell::Result<bool> Win32Platform::claim_single_instance(std::string_view identifier, std::string_view handover,
                                                         shell::HandoverReceiver receiver) {
  auto outcome = SingleInstance::claim(
      identifier, handover,
      [this, receiver = std::move(receiver)](std::string text) {
        if (!receiver) return;
        // SendMessage holds the later launch until this returns, so the
        // hand-over is handled before returning: the work the receiver queues
        // to the loop runs here, in order, until it reports done.
        bool handled = false;
        receiver(std::move(text), [&handled] { handled = true; });
        // drain_posted then runs every queued task, including any posted before the hand-over,
        // until the queue is empty.
        if (!handled) drain_posted();
      },
      single_instance_);
  if (!outcome.ok()) return outcome.error();
  // true only when another copy took the hand-over and this process should end; First and
  // Unguarded both give false.
  return *outcome == SingleInstance::Outcome::HandedOver;
}

// --- Window procedures ---

LRESULT CALLBACK Win32Platform::window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // WM_NCCREATE comes before any message that reaches window_message; the NativeWindow passed to
  // CreateWindowExW gets its handle and is stored for all later messages.
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* created = static_cast<NativeWindow*>(create->lpCreateParams);
    created->hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  auto* window = reinterpret_cast<NativeWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Messages before WM_NCCREATE, or after the pointer is cleared, go to the default procedure.
  if (!window || !window->platform) return DefWindowProcW(hwnd, msg, wparam, lparam);
  return window->platform->window_message(*window, msg, wparam, lparam);
}

LRESULT Win32Platform::window_message(NativeWindow& window, UINT msg, WPARAM wparam, LPARAM lparam) {
  HWND hwnd = window.hwnd;
  const std::string label = window.label;  // `window` may be gone after a sink call
  // Events name the window by the copied label and are dropped while no sink is attached.
  auto report = [&](const shell::WindowEvent& event) {
    if (sink_) sink_->on_window_event(label, event);
  };
  switch (msg) {
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      // min_track stays zero without a configured minimum, leaving the system's limits.
      if (window.min_track.cx > 0) {
        info->ptMinTrackSize.x = window.min_track.cx;
        info->ptMinTrackSize.y = window.min_track.cy;
      }
      return 0;
    }
    case WM_SIZE: {
      // WM_SIZE carries the new client width and height in lParam's low and high words.
      RECT client{0, 0, LOWORD(lparam), HIWORD(lparam)};
      if (window.view) window.view->resize(client);
      shell::WindowEvent event{shell::WindowEventKind::Resized};
      event.width = LOWORD(lparam);
      event.height = HIWORD(lparam);
      report(event);
      return 0;
    }
    case WM_MOVE: {
      RECT outer{};
      GetWindowRect(hwnd, &outer);
      shell::WindowEvent event{shell::WindowEventKind::Moved};
      event.x = outer.left;
      event.y = outer.top;
      report(event);
      return 0;
    }
    case WM_SETFOCUS:
      report({shell::WindowEventKind::Focused});
      return 0;
    case WM_KILLFOCUS:
      report({shell::WindowEventKind::Unfocused});
      return 0;
    case WM_COMMAND: {
      // Menu commands have a high word of 0 and accelerators 1; anything higher is a control
      // notification and goes to the default procedure.
      if (HIWORD(wparam) > 1 || !menu_) break;  // control notifications
      const UINT command = LOWORD(wparam);
      if (auto it = menu_->plain.find(command); it != menu_->plain.end()) {
        // The id is copied before the sink call, which may replace menu_.
        const std::string id = it->second;
        if (sink_) sink_->on_menu_event(id);
        return 0;
      }
      if (auto it = menu_->standard.find(command); it != menu_->standard.end()) {
        perform_standard(it->second, hwnd);
        return 0;
      }
      break;
    }
    case WM_CLOSE:
      // The close request is reported, then the window is destroyed whatever the sink did.
      report({shell::WindowEventKind::CloseRequested});
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY: {
      // The pointer is cleared first so later messages to this handle, such as WM_NCDESTROY, do
      // not reach window_message after the entry is erased.
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      if (auto it = windows_.find(label); it != windows_.end()) {
        it->second->view.reset();
        windows_.erase(it);
      }
      report({shell::WindowEventKind::Destroyed});
      // With no window left the loop ends with code 0.
      if (windows_.empty()) PostQuitMessage(0);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

LRESULT CALLBACK Win32Platform::message_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    // Stores the Win32Platform that the constructor passed to CreateWindowExW.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32Platform*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, msg, wparam, lparam);
  return self->message_window_message(hwnd, msg, wparam, lparam);
}

LRESULT Win32Platform::message_window_message(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case kPostedMessage:
      drain_posted();
      return 0;
    case kExitMessage:
      PostQuitMessage(static_cast<int>(wparam));
      return 0;
    case WM_HOTKEY: {
      // A hot-key id with no registered shortcut is ignored; the shortcut is copied before the
      // sink is called.
      const shell::Shortcut* shortcut = hotkeys_ ? hotkeys_->find(wparam) : nullptr;
      if (!shortcut) return 0;
      const shell::Shortcut fired = *shortcut;
      // Release watching starts before Pressed is reported, so the key is tracked from the press
      // on.
      watch_release(fired);
      if (sink_) sink_->on_shortcut_event(fired, shell::ShortcutState::Pressed);
      return 0;
    }
    case WM_TIMER:
      if (wparam == kReleaseTimer && held_) {
        const std::optional<UINT> vk = virtual_key(held_->key);
        // Bit 0x8000 of GetAsyncKeyState is set while the key is down; a key with no virtual-key
        // code counts as released at the first tick.
        if (!vk || (GetAsyncKeyState(static_cast<int>(*vk)) & 0x8000) == 0) {
          KillTimer(hwnd, kReleaseTimer);
          const shell::Shortcut released = *held_;
          held_.reset();
          if (sink_) sink_->on_shortcut_event(released, shell::ShortcutState::Released);
        }
      }
      return 0;
    case kTrayMessage: {
      if (!tray_) return 0;
      const TrayIcon::Event event = tray_->translate(lparam);
      // The tray id is copied before the sink call, which may replace or remove tray_; the menu
      // only opens if a tray is still there.
      const std::string tray_id = tray_->spec().id;
      if (event.icon && sink_) sink_->on_tray_icon_event(*event.icon);
      if (event.open_menu && tray_) {
        if (auto chosen = tray_->track_menu(); chosen && sink_) sink_->on_tray_menu_event(tray_id, *chosen);
      }
      return 0;
    }
    default:
      // The TaskbarCreated id is only known at run time, so it is compared here rather than in a
      // case label; an id of 0, meaning registration failed, never matches.
      if (msg == taskbar_created_ && taskbar_created_ != 0) {
        if (tray_) (void)tray_->re_add();
        return 0;
      }
      break;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

}  // namespace zorvane::win32
