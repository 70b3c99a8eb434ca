/*
 * Implements the test platform. Every request passes through record, which appends a log line and
 * fails the request when its operation name was marked with fail(). Window requests first look the
 * label up in windows_ and then update that FakeWindow, so a test can assert both the log and the
 * resulting state. run_event_loop replays posted tasks ahead of scripted steps until an exit is
 * requested or both queues are empty. Other requests keep what they received in public fields,
 * such as emitted events, opened URLs, message boxes and trays, for the test to inspect or answer.
 */
#include "platform/fake/fake_platform.h"

#include <cstdio>

namespace zorvane::fake {

std::string to_string(ProgressStatus status) {
  switch (status) {
    case ProgressStatus::None: return "none";
    case ProgressStatus::Normal: return "normal";
    case ProgressStatus::Indeterminate: return "indeterminate";
    case ProgressStatus::Paused: return "paused";
    case ProgressStatus::Error: return "error";
  }
  return "?";
}

FakePlatform::FakePlatform() : ui_thread_(std::this_thread::get_id()) {}

// The line is logged before the failure check, so a failed request still appears in the log. For
// example, after fail("hide"), hide("main") logs "hide main" and returns "hide failed".
Status FakePlatform::record(const std::string& op, const std::string& detail) {
  log.push_back(detail.empty() ? op : op + " " + detail);
  if (failing_.contains(op)) return Error(op + " failed");
  return ok();
}

Result<FakeWindow*> FakePlatform::find(const std::string& op, std::string_view label) {
  auto it = windows_.find(label);
  if (it == windows_.end()) return Error("window not found: " + std::string(label));
  (void)op;
  return &it->second;
}

// Matching the exact name, or the name plus a space, means requests("exit") finds "exit 0" but not
// an operation whose name merely begins with "exit".
std::vector<std::string> FakePlatform::requests(const std::string& op) const {
  std::vector<std::string> out;
  for (const auto& line : log)
    if (line == op || line.starts_with(op + " ")) out.push_back(line);
  return out;
}

FakeWindow* FakePlatform::window(std::string_view label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : &it->second;
}

// CloseRequested is reported while the window still exists and Destroyed after it is gone, so a
// sink that queries the window sees it present and then absent.
void FakePlatform::close_window(EventSink& sink, const std::string& label) {
  sink.on_window_event(label, {WindowEventKind::CloseRequested});
  windows_.erase(label);
  sink.on_window_event(label, {WindowEventKind::Destroyed});
}

// The calling thread becomes the UI thread for on_ui_thread. Posted tasks always run before the
// next scripted step, one per turn. The loop stops as soon as an exit code is set, even with work
// still queued.
int FakePlatform::run_event_loop(EventSink& sink) {
  ui_thread_ = std::this_thread::get_id();
  (void)record("loop-start");
  sink.on_ready();
  while (!exit_code_) {
    if (!posted_.empty()) {
      auto task = std::move(posted_.front());
      posted_.pop_front();
      task();
    } else if (!steps_.empty()) {
      auto step = std::move(steps_.front());
      steps_.pop_front();
      step(sink);
    } else {
      // A distinct code lets a test tell a script that never asked to exit from a real exit code.
      return kRanOutOfEvents;
    }
  }
  return *exit_code_;
}

bool FakePlatform::post(std::function<void()> task) {
  posted_.push_back(std::move(task));
  return true;
}

Status FakePlatform::request_exit(int code) {
  if (auto s = record("exit", std::to_string(code)); !s.ok()) return s;
  // Only the first exit code is kept; later requests are logged but do not change it.
  if (!exit_code_) exit_code_ = code;
  return ok();
}

Status FakePlatform::create_window(const WindowConfig& config) {
  if (auto s = record("create_window", config.label + " " + config.url); !s.ok()) return s;
  FakeWindow w;
  w.config = config;
  w.visible = config.visible;
  w.focused = config.focus;
  w.fullscreen = config.fullscreen;
  w.always_on_top = config.always_on_top;
  // Creating a window whose label already exists replaces its model with a fresh one.
  windows_.insert_or_assign(config.label, std::move(w));
  return ok();
}

bool FakePlatform::window_exists(std::string_view label) const { return windows_.contains(label); }

std::vector<std::string> FakePlatform::window_labels() const {
  std::vector<std::string> labels;
  for (const auto& [label, w] : windows_) labels.push_back(label);
  return labels;
}

// The window is looked up before recording, so a request for an unknown label returns "window not
// found" without a log line. A request set to fail leaves the model untouched, because body runs
// only after both checks.
#define FAKE_WINDOW_OP(op, label, detail, body)          \
  auto found = find(op, label);                          \
  if (!found.ok()) return found.error();                 \
  if (auto s = record(op, detail); !s.ok()) return s;    \
  FakeWindow& w = *found.value();                        \
  body;                                                  \
  return ok();

Status FakePlatform::show(std::string_view label) {
  FAKE_WINDOW_OP("show", label, std::string(label), w.visible = true)
}
Status FakePlatform::hide(std::string_view label) {
  FAKE_WINDOW_OP("hide", label, std::string(label), w.visible = false; w.focused = false)
}
Status FakePlatform::unminimize(std::string_view label) {
  FAKE_WINDOW_OP("unminimize", label, std::string(label), w.minimized = false)
}
Status FakePlatform::set_focus(std::string_view label) {
  FAKE_WINDOW_OP("set_focus", label, std::string(label), w.focused = true)
}
Status FakePlatform::set_fullscreen(std::string_view label, bool on) {
  FAKE_WINDOW_OP("set_fullscreen", label, std::string(label) + (on ? " on" : " off"),
                 w.fullscreen = on)
}
Status FakePlatform::set_always_on_top(std::string_view label, bool on) {
  FAKE_WINDOW_OP("set_always_on_top", label, std::string(label) + (on ? " on" : " off"),
                 w.always_on_top = on)
}
Status FakePlatform::set_progress(std::string_view label, std::optional<ProgressStatus> status,
                                  std::optional<std::uint64_t> value) {
  std::string detail = std::string(label) + " " + (status ? to_string(*status) : "-") + " " +
                       (value ? std::to_string(*value) : "-");
  // Only logged, since the window model has no progress fields.
  FAKE_WINDOW_OP("set_progress", label, detail, (void)w)
}
Status FakePlatform::eval_script(std::string_view label, std::string_view script) {
  FAKE_WINDOW_OP("eval", label, std::string(label) + " " + std::string(script),
                 w.scripts.emplace_back(script))
}
Status FakePlatform::set_decorations(std::string_view label, bool on) {
  FAKE_WINDOW_OP("set_decorations", label, std::string(label) + (on ? " on" : " off"),
                 w.decorated = on)
}
Status FakePlatform::set_outer_position(std::string_view label, PhysicalPosition p) {
  FAKE_WINDOW_OP("set_outer_position", label,
                 std::string(label) + " " + std::to_string(p.x) + "," + std::to_string(p.y),
                 w.position = p)
}
Status FakePlatform::set_inner_size(std::string_view label, PhysicalSize size) {
  FAKE_WINDOW_OP("set_inner_size", label,
                 std::string(label) + " " + std::to_string(size.width) + "x" +
                     std::to_string(size.height),
                 w.inner = size)
}
Status FakePlatform::maximize(std::string_view label) {
  FAKE_WINDOW_OP("maximize", label, std::string(label), w.maximized = true)
}
Status FakePlatform::set_zoom(std::string_view label, double factor) {
  char text[64];
  // Seventeen significant digits print any double so that it reads back exactly; for example, 1.25
  // logs as "1.25".
  std::snprintf(text, sizeof text, "%.17g", factor);
  FAKE_WINDOW_OP("set_zoom", label, std::string(label) + " " + text, w.zoom = factor)
}
#undef FAKE_WINDOW_OP

// Follows the same order as the window operations: lookup, then record, then read the model's
// flag.
Result<bool> FakePlatform::is_minimized(std::string_view label) {
  auto found = find("is_minimized", label);
  if (!found.ok()) return found.error();
  if (auto s = record("is_minimized", std::string(label)); !s.ok()) return s.error();
  return found.value()->minimized;
}

Result<bool> FakePlatform::is_fullscreen(std::string_view label) {
  auto found = find("is_fullscreen", label);
  if (!found.ok()) return found.error();
  if (auto s = record("is_fullscreen", std::string(label)); !s.ok()) return s.error();
  return found.value()->fullscreen;
}

// A window query: looked up, recorded (and failable) under its own name.
#define FAKE_WINDOW_QUERY(op, label, expr)                                   \
  auto found = find(op, label);                                              \
  if (!found.ok()) return found.error();                                     \
  if (auto s = record(op, std::string(label)); !s.ok()) return s.error();   \
  const FakeWindow& w = *found.value();                                      \
  return expr;

Result<PhysicalSize> FakePlatform::inner_size(std::string_view label) {
  FAKE_WINDOW_QUERY("inner_size", label, w.inner)
}
Result<PhysicalPosition> FakePlatform::outer_position(std::string_view label) {
  FAKE_WINDOW_QUERY("outer_position", label, w.position)
}
Result<bool> FakePlatform::is_maximized(std::string_view label) {
  FAKE_WINDOW_QUERY("is_maximized", label, w.maximized)
}
Result<bool> FakePlatform::is_visible(std::string_view label) {
  FAKE_WINDOW_QUERY("is_visible", label, w.visible)
}
Result<bool> FakePlatform::is_decorated(std::string_view label) {
  FAKE_WINDOW_QUERY("is_decorated", label, w.decorated)
}
Result<std::vector<MonitorArea>> FakePlatform::available_monitors(std::string_view label) {
  // The comma expression discards w so the call fits the macro's shape. The answer is the
  // platform-wide monitors list, not anything kept per window.
  FAKE_WINDOW_QUERY("available_monitors", label, ((void)w, monitors))
}
#undef FAKE_WINDOW_QUERY

// These three answer from public fields a test sets; setting a field to nullopt makes the matching
// query fail.
Result<std::string> FakePlatform::current_dir() const {
  if (!cwd) return Error("no working directory");
  return *cwd;
}
Result<std::string> FakePlatform::executable_path() const {
  if (!exe_path) return Error("no executable path");
  return *exe_path;
}
Result<std::string> FakePlatform::config_dir() const {
  if (!config_home) return Error("no configuration folder");
  return *config_home;
}

Result<bool> FakePlatform::claim_single_instance(std::string_view identifier,
                                                 std::string_view handover,
                                                 HandoverReceiver receiver) {
  // When record fails, no hand-over or receiver is stored. Otherwise both are kept so a test can
  // drive a second launch; with no claim_answer set, the claim reports false.
  if (auto s = record("claim_single_instance", std::string(identifier)); !s.ok()) return s.error();
  claimed_handovers.emplace_back(handover);
  handover_receiver = std::move(receiver);
  return claim_answer ? *claim_answer : Result<bool>(false);
}

Status FakePlatform::emit_to_pages(std::string_view event, std::string_view payload_json) {
  if (auto s = record("emit", std::string(event) + " " + std::string(payload_json)); !s.ok())
    return s;
  emitted.emplace_back(event, payload_json);
  return ok();
}

Status FakePlatform::set_execution_state(std::uint32_t flags) {
  char text[16];
  // Eight upper-case hex digits, so flags 1 log as "0x00000001". The buffer fits "0x", eight
  // digits and the terminator.
  std::snprintf(text, sizeof text, "0x%08X", flags);
  if (auto s = record("execution_state", text); !s.ok()) return s;
  execution_states.push_back(flags);
  return ok();
}

std::optional<ShortcutError> FakePlatform::register_global_shortcut(const Shortcut& shortcut) {
  // A failing record becomes an Os refusal with a fixed code and the error text. A shortcut equal
  // to one in taken_shortcuts is refused as already registered; any other shortcut succeeds.
  if (auto s = record("register_shortcut", shortcut.description()); !s.ok())
    return ShortcutError{ShortcutRefusal::Os, 5, s.error().message};
  for (const auto& taken : taken_shortcuts)
    if (taken == shortcut) return ShortcutError{ShortcutRefusal::AlreadyRegistered, 1409, {}};
  return std::nullopt;
}

Status FakePlatform::set_app_menu(const MenuBar& menu) {
  std::string labels;
  // Joins submenu labels with commas, for example "File,Edit", with no comma before the first
  // label.
  for (const auto& submenu : menu.submenus) labels += (labels.empty() ? "" : ",") + submenu.label;
  if (auto s = record("set_app_menu", labels); !s.ok()) return s;
  app_menu = menu;
  return ok();
}

Status FakePlatform::create_tray(const TrayIconSpec& spec) {
  if (auto s = record("create_tray", spec.id); !s.ok()) return s;
  // A second tray with the same id replaces the first.
  trays.insert_or_assign(spec.id, spec);
  return ok();
}

Status FakePlatform::open_url(std::string_view url) {
  if (auto s = record("open_url", std::string(url)); !s.ok()) return s;
  opened_urls.emplace_back(url);
  return ok();
}

Status FakePlatform::write_clipboard_text(std::string_view text) {
  if (auto s = record("write_clipboard", std::string(text)); !s.ok()) return s;
  clipboard = std::string(text);
  return ok();
}

void FakePlatform::read_clipboard_text(std::function<void(Result<std::string>)> done) {
  // done is called before returning in every case, on the caller's thread. A failed record or a
  // clipboard without text gives an error.
  if (auto s = record("read_clipboard", ""); !s.ok()) return done(s.error());
  if (!clipboard) return done(Error("the clipboard holds no text"));
  done(*clipboard);
}

}  // namespace zorvane::fake

namespace zorvane::fake {

Status FakePlatform::show_message_box(std::string_view label, const MessageBox& box,
                                      std::function<void(MessageChoice)> done) {
  if (auto s = record("message_box", std::string(label) + " " + box.message); !s.ok()) return s;
  message_boxes.emplace_back(box, std::move(done));
  return ok();
}

// Closes the newest box, not the oldest, and does nothing when no box is showing. The callback is
// moved out before pop_back destroys the entry, and it runs last so it may show another box
// itself.
void FakePlatform::answer(MessageChoice choice) {
  if (message_boxes.empty()) return;
  auto done = std::move(message_boxes.back().second);
  message_boxes.pop_back();
  done(choice);
}

Status FakePlatform::show_notification(const NotificationRequest& request) {
  if (auto s = record("notify", request.title); !s.ok()) return s;
  notifications.push_back(request);
  return ok();
}

Status FakePlatform::set_window_icon(std::string_view label, const Icon&) {
  // Recorded only; the icon itself is not kept.
  return record("set_window_icon", std::string(label));
}

}  // namespace zorvane::fake
