#pragma once
// What the shell needs of the system it runs on. Each front end (fake for
// tests, GTK on Linux, Win32 on Windows) implements this and nothing more:
// it turns requests into system calls and system events into EventSink calls.
// Every rule of the product lives above this line.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/menu_model.h"
#include "shell/page_ops_types.h"
#include "shell/result.h"
#include "shell/shortcut.h"
#include "shell/tray_model.h"
#include "shell/window_config.h"

namespace zorvane::shell {

struct Icon;

enum class ProgressStatus { None, Normal, Indeterminate, Paused, Error };

enum class WindowEventKind { Resized, Moved, CloseRequested, Destroyed, Focused, Unfocused };

// Physical pixels.
struct PhysicalSize {
  std::uint32_t width = 0, height = 0;
  bool operator==(const PhysicalSize&) const = default;
};
struct PhysicalPosition {
  std::int32_t x = 0, y = 0;
  bool operator==(const PhysicalPosition&) const = default;
};
// A monitor's rectangle in screen coordinates.
struct MonitorArea {
  PhysicalPosition position;
  PhysicalSize size;
};

// Hand-overs from later launches. Each text arrives, on any thread, with a
// done() to call once it has been handled (the later launch waits for that).
using HandoverReceiver = std::function<void(std::string text, std::function<void()> done)>;

class AutostartStore;

struct WindowEvent {
  WindowEventKind kind;
  std::int32_t x = 0, y = 0;    // Moved: new outer position
  std::uint32_t width = 0, height = 0;  // Resized: new inner size
};

// Why a global shortcut could not be registered.
enum class ShortcutRefusal { AlreadyRegistered, Os, NoAnswer };

struct ShortcutError {
  ShortcutRefusal refusal;
  int code = 0;
  std::string os_message;  // the system's text, for ShortcutRefusal::Os and NoAnswer
};

// A call from a page to native code, as the front end saw it arrive.
struct PageCall {
  std::string window_label;  // the window whose web view carried the call
  std::string frame_url;     // the URL of the frame that made it, as the engine reports it
  bool main_frame = true;
  std::string command;
  // Arguments: a JSON object (as text) or raw bytes.
  std::string payload;
  bool payload_is_bytes = false;
  // Answers the call exactly once: a JSON text on success, an error text otherwise.
  // The front end makes it safe to call from any thread.
  std::function<void(bool ok, std::string body)> reply;
};

// Where the front end delivers what happens. Called on the UI thread.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void on_ready() = 0;
  virtual void on_window_event(std::string_view label, const WindowEvent& event) = 0;
  virtual void on_menu_event(std::string_view id) = 0;
  virtual void on_shortcut_event(const Shortcut& shortcut, ShortcutState state) = 0;
  virtual void on_page_call(PageCall call) = 0;
  // A plain item of a tray icon's menu was chosen.
  virtual void on_tray_menu_event(std::string_view tray_id, std::string_view item_id) {
    (void)tray_id;
    (void)item_id;
  }
  // Something happened over a tray icon.
  virtual void on_tray_icon_event(const TrayIconEvent& event) { (void)event; }
  // A request for a resource at the program's local origin ("/index.html").
  virtual Result<LocalResource> on_local_request(std::string_view path) {
    (void)path;
    return Error("not found");
  }
};

class Platform {
 public:
  virtual ~Platform() = default;

  // --- Event loop ---
  // Runs the loop on the calling thread: calls sink.on_ready() first, then
  // delivers events until an exit is requested or the loop ends by itself.
  // Returns the exit code.
  virtual int run_event_loop(EventSink& sink) = 0;
  // Queues work to the UI thread. Safe from any thread. False when the loop is gone.
  virtual bool post(std::function<void()> task) = 0;
  virtual bool on_ui_thread() const = 0;
  // Ends the loop with this code (orderly exit). Error when it cannot be queued.
  virtual Status request_exit(int code) = 0;

  // --- Windows (looked up by label) ---
  virtual Status create_window(const WindowConfig& config) = 0;
  virtual bool window_exists(std::string_view label) const = 0;
  virtual std::vector<std::string> window_labels() const = 0;
  virtual Status show(std::string_view label) = 0;
  virtual Status hide(std::string_view label) = 0;
  virtual Status unminimize(std::string_view label) = 0;
  virtual Status set_focus(std::string_view label) = 0;
  virtual Result<bool> is_minimized(std::string_view label) = 0;
  virtual Result<bool> is_fullscreen(std::string_view label) = 0;
  virtual Status set_fullscreen(std::string_view label, bool on) = 0;
  virtual Status set_always_on_top(std::string_view label, bool on) = 0;
  // Task-bar progress: an optional status and an optional value (0 to 100).
  virtual Status set_progress(std::string_view label, std::optional<ProgressStatus> status,
                              std::optional<std::uint64_t> value) = 0;

  // --- The window's web view ---
  virtual Status eval_script(std::string_view label, std::string_view script) = 0;
  virtual Status set_zoom(std::string_view label, double factor) = 0;
  // Delivers an event to the page listeners of every web view.
  virtual Status emit_to_pages(std::string_view event, std::string_view payload_json) = 0;

  // --- System services ---
  // The execution-state request, in the Windows flag form (ES_CONTINUOUS = 0x80000000,
  // ES_SYSTEM_REQUIRED = 0x1, ES_DISPLAY_REQUIRED = 0x2); other systems translate it.
  virtual Status set_execution_state(std::uint32_t flags) = 0;
  // Registers a system-wide key combination; nullopt on success.
  virtual std::optional<ShortcutError> register_global_shortcut(const Shortcut& shortcut) = 0;
  // Opens a URL with the system's default handler, outside the program.
  virtual Status open_url(std::string_view url) = 0;

  // --- Window geometry (the window-state service) ---
  virtual Result<PhysicalSize> inner_size(std::string_view) { return Error("not supported"); }
  virtual Result<PhysicalPosition> outer_position(std::string_view) {
    return Error("not supported");
  }
  virtual Result<bool> is_maximized(std::string_view) { return Error("not supported"); }
  virtual Result<bool> is_visible(std::string_view) { return Error("not supported"); }
  virtual Result<bool> is_decorated(std::string_view) { return Error("not supported"); }
  // The monitors the window could be placed on.
  virtual Result<std::vector<MonitorArea>> available_monitors(std::string_view) {
    return Error("not supported");
  }
  virtual Status set_decorations(std::string_view, bool) { return Error("not supported"); }
  virtual Status set_outer_position(std::string_view, PhysicalPosition) {
    return Error("not supported");
  }
  virtual Status set_inner_size(std::string_view, PhysicalSize) { return Error("not supported"); }
  virtual Status maximize(std::string_view) { return Error("not supported"); }

  // --- The process and its session ---
  // The command line: the program's path first, then the arguments.
  virtual std::vector<std::string> command_line() const { return {}; }
  virtual Result<std::string> current_dir() const { return Error("not supported"); }
  // The full path of the running executable.
  virtual Result<std::string> executable_path() const { return Error("not supported"); }
  // The folder that holds per-user configuration ($XDG_CONFIG_HOME, RoamingAppData).
  virtual Result<std::string> config_dir() const { return Error("not supported"); }
  // Where launch at login is recorded; nullptr when the system has no such place.
  virtual std::shared_ptr<AutostartStore> autostart_store() { return nullptr; }
  // Makes this launch the session's one running copy, or hands `handover` (the
  // encoded hand-over text) to the running copy. true: handed over, the process
  // is to end. false: this is the first instance; later launches' texts go to
  // `receiver`. An error means no single-instance guard is available.
  virtual Result<bool> claim_single_instance(std::string_view /*identifier*/,
                                             std::string_view /*handover*/,
                                             HandoverReceiver /*receiver*/) {
    return Error("not supported");
  }

  // --- Menus and tray ---
  // Installs the application menu (on Windows and Linux, the main window's
  // menu bar). Plain items report through EventSink::on_menu_event; standard
  // items act natively and report nothing.
  virtual Status set_app_menu(const MenuBar& menu) {
    (void)menu;
    return Error("not supported");
  }
  // Adds a tray icon, kept until the program ends. Its menu reports through
  // EventSink::on_tray_menu_event, the icon through on_tray_icon_event.
  virtual Status create_tray(const TrayIconSpec& spec) {
    (void)spec;
    return Error("not supported");
  }

  // --- Page operations (dialogs, notifications) and the window icon ---
  // Shows a message box over the window without waiting for it; `done` runs
  // once, on the UI thread, with the button that closed it.
  virtual Status show_message_box(std::string_view label, const MessageBox& box,
                                  std::function<void(MessageChoice)> done) {
    (void)label, (void)box, (void)done;
    return Error("not supported");
  }
  // Shows a desktop notification; fire-and-forget once handed to the system.
  virtual Status show_notification(const NotificationRequest& request) {
    (void)request;
    return Error("not supported");
  }
  // Text on the system clipboard. Reading answers through `done`, once, on
  // the UI thread: the text, or an error when the clipboard holds none.
  virtual Status write_clipboard_text(std::string_view text) {
    (void)text;
    return Error("not supported");
  }
  virtual void read_clipboard_text(std::function<void(Result<std::string>)> done) {
    done(Error("not supported"));
  }
  virtual Status set_window_icon(std::string_view label, const Icon& icon) {
    (void)label, (void)icon;
    return Error("not supported");
  }
};

}  // namespace zorvane::shell
