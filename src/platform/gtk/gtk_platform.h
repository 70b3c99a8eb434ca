/*
 * Declares GtkPlatform, which owns one GtkWin per window label together with the state that the
 * GTK signal handlers and Hotkeys reach through the public accessors sink, find and forget.
 * Requests arrive as Platform overrides, and events leave through the EventSink that
 * run_event_loop holds for the length of the loop. The UI thread id and the shared loop_alive_
 * flag support post, request_exit and on_ui_thread across threads. Per-launch bridge strings, the
 * WebKit context, the application menu, tray icons, launcher progress and sleep inhibition are
 * members as well.
 */
#pragma once
// The Linux front end: GTK3 windows holding WebKitGTK web views. It only
// translates: GTK and WebKit events become EventSink calls, Platform requests
// become GTK and WebKit calls.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/gtk/native/launcher_progress.h"
#include "platform/gtk/native/sleep_inhibit.h"
#include "shell/platform.h"

namespace zorvane::gtk {

using namespace zorvane::shell;

class Hotkeys;
class SniTray;

// Per-window record. state and the geometry fields are caches written by the signal handlers, not
// queried from GTK.
struct GtkWin {
  std::string label;
  GtkWidget* window = nullptr;
  GtkWidget* box = nullptr;  // the menu bar (when there is one) above the web view
  GtkWidget* menu_bar = nullptr;
  WebKitWebView* view = nullptr;
  // Written by on_state and read by is_minimized and is_fullscreen.
  GdkWindowState state{};
  // Logical pixels from the last configure-event; on_configure compares against them to choose
  // between Moved and Resized.
  int x = 0, y = 0, width = 0, height = 0;
};

class GtkPlatform final : public Platform {
 public:
  // command_line: the program's path, then its arguments, as it was started.
  explicit GtkPlatform(std::vector<std::string> command_line = {});
  ~GtkPlatform() override;
  // Not copyable, because the GTK signal handlers are connected with this object's address and
  // Hotkeys holds a reference to it.
  GtkPlatform(const GtkPlatform&) = delete;
  GtkPlatform& operator=(const GtkPlatform&) = delete;

  int run_event_loop(EventSink& sink) override;
  bool post(std::function<void()> task) override;
  // Compares against the thread recorded at construction and again by run_event_loop.
  bool on_ui_thread() const override { return std::this_thread::get_id() == ui_thread_; }
  Status request_exit(int code) override;

  Status create_window(const WindowConfig& config) override;
  bool window_exists(std::string_view label) const override;
  std::vector<std::string> window_labels() const override;
  Status show(std::string_view label) override;
  Status hide(std::string_view label) override;
  Status unminimize(std::string_view label) override;
  Status set_focus(std::string_view label) override;
  Result<bool> is_minimized(std::string_view label) override;
  Result<bool> is_fullscreen(std::string_view label) override;
  Status set_fullscreen(std::string_view label, bool on) override;
  Status set_always_on_top(std::string_view label, bool on) override;
  Status set_progress(std::string_view label, std::optional<ProgressStatus> status,
                      std::optional<std::uint64_t> value) override;
  Status set_window_icon(std::string_view label, const Icon& icon) override;

  Result<PhysicalSize> inner_size(std::string_view label) override;
  Result<PhysicalPosition> outer_position(std::string_view label) override;
  Result<bool> is_maximized(std::string_view label) override;
  Result<bool> is_visible(std::string_view label) override;
  Result<bool> is_decorated(std::string_view label) override;
  Result<std::vector<MonitorArea>> available_monitors(std::string_view label) override;
  Status set_decorations(std::string_view label, bool on) override;
  Status set_outer_position(std::string_view label, PhysicalPosition position) override;
  Status set_inner_size(std::string_view label, PhysicalSize size) override;
  Status maximize(std::string_view label) override;

  std::vector<std::string> command_line() const override { return command_line_; }
  Result<std::string> current_dir() const override;
  Result<std::string> executable_path() const override;
  Result<std::string> config_dir() const override;
  std::shared_ptr<AutostartStore> autostart_store() override;
  Result<bool> claim_single_instance(std::string_view identifier, std::string_view handover,
                                     HandoverReceiver receiver) override;

  Status eval_script(std::string_view label, std::string_view script) override;
  Status set_zoom(std::string_view label, double factor) override;
  Status emit_to_pages(std::string_view event, std::string_view payload_json) override;

  Status set_execution_state(std::uint32_t flags) override;
  std::optional<ShortcutError> register_global_shortcut(const Shortcut& shortcut) override;
  Status open_url(std::string_view url) override;
  Status show_message_box(std::string_view label, const MessageBox& box,
                          std::function<void(MessageChoice)> done) override;
  Status show_notification(const NotificationRequest& request) override;
  Status set_app_menu(const MenuBar& menu) override;
  Status create_tray(const TrayIconSpec& spec) override;
  Status write_clipboard_text(std::string_view text) override;
  void read_clipboard_text(std::function<void(Result<std::string>)> done) override;

  // Used by the signal handlers.
  EventSink* sink() { return sink_; }
  GtkWin* find(std::string_view label);
  void forget(GtkWidget* window);
  // Fixed at construction: the token is 64 hex characters, and the world is "zorvane-bridge-"
  // followed by 16 hex characters.
  const std::string& token() const { return token_; }
  const std::string& world() const { return world_; }
  WebKitWebContext* context() { return context_; }

 private:
  WebKitWebView* make_view(GtkWin& win, const WindowConfig& config);
  void set_up_context();
  void install_menu(GtkWin& win);

  std::vector<std::string> command_line_;
  EventSink* sink_ = nullptr;
  // unique_ptr keeps each GtkWin at a fixed address as entries are added, so pointers returned by
  // find stay valid until forget erases that entry.
  std::map<std::string, std::unique_ptr<GtkWin>, std::less<>> windows_;
  std::thread::id ui_thread_;
  // Shared with every Posted so queued tasks can check it. It is cleared by request_exit, by the
  // end of run_event_loop and by the destructor.
  std::shared_ptr<std::atomic<bool>> loop_alive_;
  int exit_code_ = 0;
  std::string token_;  // ties bridge messages to this launch
  std::string world_;  // the isolated script world of the bridge relay
  WebKitWebContext* context_ = nullptr;
  std::unique_ptr<Hotkeys> hotkeys_;
  std::optional<MenuBar> app_menu_;  // given to every window, also those made later
  // Cleared in the destructor after the hotkeys and before the windows.
  std::vector<std::unique_ptr<SniTray>> trays_;
  // Task-bar progress goes to the launcher entry of the installed desktop
  // file (packaging/linux).
  LauncherProgress progress_{"app.zorvane.desktop.desktop"};
  SleepInhibit sleep_;
};

}  // namespace zorvane::gtk
