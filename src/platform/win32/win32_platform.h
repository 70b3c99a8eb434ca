/*
 * Declares the Windows implementation of shell::Platform, which keeps one NativeWindow per label
 * in a map plus a separate message window. Each NativeWindow pairs an HWND with the WebView that
 * the WebViewFactory made for it, along with a raw pointer back to this platform. Window messages
 * come in through the static window_proc and message_proc callbacks and are handled in
 * window_message and message_window_message. Tasks handed to post go into a deque guarded by a
 * mutex, and drain_posted is the member that empties it. Beyond the Platform interface the class
 * adds geometry, process, autostart and single-instance calls, and read-only accessors for tests.
 */
#pragma once
// The Windows front end: Win32 windows, menus, tray, hot keys, task-bar
// progress and execution state, with the web view behind WebView.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include "platform/win32/hotkeys.h"
#include "platform/win32/menu_render.h"
#include "platform/win32/single_instance.h"
#include "platform/win32/taskbar_progress.h"
#include "platform/win32/tray_icon.h"
#include "platform/win32/web_view.h"
#include "shell/platform.h"

namespace zorvane::win32 {

class Win32Platform : public shell::Platform {
 public:
  // Call on the thread that will run the event loop.
  explicit Win32Platform(WebViewFactory web_views);
  ~Win32Platform() override;
  // Copying is deleted because every NativeWindow holds a raw pointer back to this object, so a
  // copy's windows would still point at the original.
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  // The task-bar object; tests put a recorder in its place.
  void set_progress_target_factory(std::function<std::unique_ptr<ProgressTarget>()> factory) {
    progress_factory_ = std::move(factory);
  }
  HWND window_handle(std::string_view label) const;
  HWND message_window() const { return message_window_; }
  WebView* web_view(std::string_view label) const;
  // Points into menu_ itself, so the pointer is null until a menu is set and stops being valid
  // once menu_ is reassigned or reset.
  const RenderedMenu* menu() const { return menu_ ? &*menu_ : nullptr; }
  // Ownership stays with tray_, and the result is null while no tray exists.
  const TrayIcon* tray() const { return tray_.get(); }

  // --- Platform ---
  int run_event_loop(shell::EventSink& sink) override;
  bool post(std::function<void()> task) override;
  // The result is true only on the thread whose id ui_thread_ recorded, so a platform built on
  // another thread would report false on the loop thread.
  bool on_ui_thread() const override { return GetCurrentThreadId() == ui_thread_; }
  shell::Status request_exit(int code) override;
  shell::Status create_window(const shell::WindowConfig& config) override;
  bool window_exists(std::string_view label) const override;
  std::vector<std::string> window_labels() const override;
  shell::Status show(std::string_view label) override;
  shell::Status hide(std::string_view label) override;
  shell::Status unminimize(std::string_view label) override;
  shell::Status set_focus(std::string_view label) override;
  shell::Result<bool> is_minimized(std::string_view label) override;
  shell::Result<bool> is_fullscreen(std::string_view label) override;
  shell::Status set_fullscreen(std::string_view label, bool on) override;
  shell::Status set_always_on_top(std::string_view label, bool on) override;
  shell::Status set_progress(std::string_view label, std::optional<shell::ProgressStatus> status,
                             std::optional<std::uint64_t> value) override;
  shell::Status eval_script(std::string_view label, std::string_view script) override;
  shell::Status set_zoom(std::string_view label, double factor) override;
  shell::Status emit_to_pages(std::string_view event, std::string_view payload_json) override;
  shell::Status set_execution_state(std::uint32_t flags) override;
  std::optional<shell::ShortcutError> register_global_shortcut(const shell::Shortcut& shortcut) override;
  shell::Status open_url(std::string_view url) override;
  shell::Status set_app_menu(const shell::MenuBar& menu) override;
  shell::Status create_tray(const shell::TrayIconSpec& spec) override;

  // Window geometry, in physical pixels.
  shell::Result<shell::PhysicalSize> inner_size(std::string_view label);
  shell::Result<shell::PhysicalPosition> outer_position(std::string_view label);
  shell::Result<bool> is_maximized(std::string_view label);
  shell::Result<bool> is_visible(std::string_view label);
  shell::Result<bool> is_decorated(std::string_view label);
  shell::Result<std::vector<shell::MonitorArea>> available_monitors(std::string_view label);
  shell::Status set_decorations(std::string_view label, bool on);
  shell::Status set_outer_position(std::string_view label, shell::PhysicalPosition position);
  shell::Status set_inner_size(std::string_view label, shell::PhysicalSize size);
  shell::Status maximize(std::string_view label);

  // The process and its session.
  std::vector<std::string> command_line() const;
  shell::Result<std::string> current_dir() const;
  shell::Result<std::string> executable_path() const;
  shell::Result<std::string> config_dir() const;
  // The Run key and its approval record.
  std::shared_ptr<shell::AutostartStore> autostart_store();
  shell::Result<bool> claim_single_instance(std::string_view identifier, std::string_view handover,
                                            shell::HandoverReceiver receiver);

 private:
  // One per window label, with every per-window value that the window's message handling needs
  // kept together.
  struct NativeWindow {
    // Back-pointer to the owning platform, which code holding only a NativeWindow uses to reach
    // its members.
    Win32Platform* platform = nullptr;
    std::string label;
    HWND hwnd = nullptr;
    std::unique_ptr<WebView> view;
    bool fullscreen = false;
    // The style and placement are stored beside the fullscreen flag of the same window.
    LONG_PTR saved_style = 0;
    WINDOWPLACEMENT saved_placement{};
    SIZE min_track{0, 0};
  };

  // find signals an unknown label with a null pointer, while require gives a Result whose error a
  // public call can pass straight back as its Status.
  NativeWindow* find(std::string_view label) const;
  shell::Result<NativeWindow*> require(std::string_view label) const;
  void drain_posted();
  void watch_release(const shell::Shortcut& shortcut);
  LRESULT window_message(NativeWindow& window, UINT msg, WPARAM wparam, LPARAM lparam);
  LRESULT message_window_message(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  // Both procedures are static because Win32 takes window procedures as plain function pointers
  // with no object, so these must find the instance from the HWND themselves.
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK message_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

  WebViewFactory web_views_;
  // Thread id that on_ui_thread compares against GetCurrentThreadId.
  DWORD ui_thread_;
  HWND message_window_ = nullptr;
  UINT taskbar_created_ = 0;
  shell::EventSink* sink_ = nullptr;
  // std::less<> makes the map transparent, so lookups by std::string_view work without building a
  // temporary std::string.
  std::map<std::string, std::unique_ptr<NativeWindow>, std::less<>> windows_;

  // posted_ is the queue shared by post and drain_posted, and this mutex is what serializes their
  // access to it.
  std::mutex posted_mutex_;
  std::deque<std::function<void()>> posted_;
  bool loop_ended_ = false;

  std::unique_ptr<HotKeys> hotkeys_;
  std::optional<shell::Shortcut> held_;  // a pressed shortcut whose key is not yet released
  std::optional<RenderedMenu> menu_;
  std::unique_ptr<TrayIcon> tray_;
  // Replaceable through set_progress_target_factory, so tests can put a recorder where the
  // task-bar object would go.
  std::function<std::unique_ptr<ProgressTarget>()> progress_factory_;
  std::unique_ptr<ProgressTarget> progress_;
  std::unique_ptr<SingleInstance> single_instance_;
};

}  // namespace zorvane::win32
