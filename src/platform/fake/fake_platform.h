#pragma once
// A platform for tests: it records every request in order, keeps a small model
// of each window, lets a test drive events, and can be told to fail any
// operation by name.

#include <deque>
#include <memory>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "shell/platform.h"

namespace zorvane::fake {

using namespace zorvane::shell;

struct FakeWindow {
  WindowConfig config;
  bool visible = true, minimized = false, focused = false, fullscreen = false;
  bool always_on_top = false;
  bool maximized = false, decorated = true;
  PhysicalSize inner{800, 600};
  PhysicalPosition position{0, 0};
  double zoom = 1.0;
  std::vector<std::string> scripts;
};

class FakePlatform : public Platform {
 public:
  // The code the loop returns when the test's script of events runs out
  // without an exit request.
  static constexpr int kRanOutOfEvents = 77;

  FakePlatform();

  // --- test controls ---
  // Every request, in order: "show main", "eval main <script>", ...
  std::vector<std::string> log;
  // Operation names (the first word of a log line) that fail from now on.
  void fail(const std::string& op) { failing_.insert(op); }
  void heal(const std::string& op) { failing_.erase(op); }
  // Shortcuts some other program already holds.
  std::vector<Shortcut> taken_shortcuts;
  // Steps the event loop runs, one per turn, after the ready event.
  void then(std::function<void(EventSink&)> step) { steps_.push_back(std::move(step)); }
  // Entries of the log that start with the given operation name.
  std::vector<std::string> requests(const std::string& op) const;
  FakeWindow* window(std::string_view label);
  // Drives the user closing a window: it is destroyed and reported.
  void close_window(EventSink& sink, const std::string& label);
  std::vector<std::pair<std::string, std::string>> emitted;  // event, payload
  std::vector<std::string> opened_urls;
  // Message boxes still showing, oldest first; answer() closes the newest.
  std::vector<std::pair<MessageBox, std::function<void(MessageChoice)>>> message_boxes;
  void answer(MessageChoice choice);
  std::vector<NotificationRequest> notifications;
  // The application menu last installed, and the tray icons by id.
  std::optional<MenuBar> app_menu;
  std::map<std::string, TrayIconSpec, std::less<>> trays;
  std::vector<std::uint32_t> execution_states;
  // The clipboard's text; nullopt when it holds none.
  std::optional<std::string> clipboard;
  bool exit_requested() const { return exit_code_.has_value(); }
  // The monitors available_monitors() reports (one 1920x1080 at 0,0 to start).
  std::vector<MonitorArea> monitors{{{0, 0}, {1920, 1080}}};
  // What the process-level queries answer.
  std::vector<std::string> argv{"/opt/zorvane/zorvane_desktop"};
  std::optional<std::string> cwd = "/home/user";
  std::optional<std::string> exe_path = "/opt/zorvane/zorvane_desktop";
  std::optional<std::string> config_home;  // config_dir() fails while unset
  std::shared_ptr<AutostartStore> autostart;
  // claim_single_instance: what it answers, what it was given, and the
  // receiver a test uses to drive hand-overs.
  std::optional<Result<bool>> claim_answer;
  std::vector<std::string> claimed_handovers;
  HandoverReceiver handover_receiver;

  // --- Platform ---
  int run_event_loop(EventSink& sink) override;
  bool post(std::function<void()> task) override;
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
  Status eval_script(std::string_view label, std::string_view script) override;
  Status set_zoom(std::string_view label, double factor) override;
  Status emit_to_pages(std::string_view event, std::string_view payload_json) override;
  Status set_execution_state(std::uint32_t flags) override;
  std::optional<ShortcutError> register_global_shortcut(const Shortcut& shortcut) override;
  Status open_url(std::string_view url) override;
  Status show_message_box(std::string_view label, const MessageBox& box,
                          std::function<void(MessageChoice)> done) override;
  Status show_notification(const NotificationRequest& request) override;
  Status set_window_icon(std::string_view label, const Icon& icon) override;
  Status write_clipboard_text(std::string_view text) override;
  void read_clipboard_text(std::function<void(Result<std::string>)> done) override;
  Status set_app_menu(const MenuBar& menu) override;
  Status create_tray(const TrayIconSpec& spec) override;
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
  std::vector<std::string> command_line() const override { return argv; }
  Result<std::string> current_dir() const override;
  Result<std::string> executable_path() const override;
  Result<std::string> config_dir() const override;
  std::shared_ptr<AutostartStore> autostart_store() override { return autostart; }
  Result<bool> claim_single_instance(std::string_view identifier, std::string_view handover,
                                     HandoverReceiver receiver) override;

 protected:
  // Records the request; returns an error when the operation is set to fail.
  Status record(const std::string& op, const std::string& detail = {});
  Result<FakeWindow*> find(const std::string& op, std::string_view label);

 private:
  std::set<std::string> failing_;
  std::deque<std::function<void(EventSink&)>> steps_;
  std::deque<std::function<void()>> posted_;
  std::map<std::string, FakeWindow, std::less<>> windows_;
  std::optional<int> exit_code_;
  std::thread::id ui_thread_;
};

std::string to_string(ProgressStatus status);

}  // namespace zorvane::fake
