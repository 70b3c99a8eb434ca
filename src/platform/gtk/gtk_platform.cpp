/*
 * Implements the Platform interface over GTK3 and WebKitGTK, keeping one GtkWin per window in
 * windows_, keyed by label. Requests from the shared program look the label up with find, act on
 * the widget, and convert between GTK's logical pixels and the interface's physical pixels using
 * the widget's scale factor. Events travel the other way through the GTK signals connected in
 * create_window. The handlers map a widget back to its GtkWin, refresh the cached geometry and
 * state, and forward WindowEvents to the sink while run_event_loop has one set. The shared
 * loop_alive_ flag gates post and request_exit, and through each Posted it stops queued tasks from
 * running once the loop has ended.
 */
#include "platform/gtk/gtk_platform.h"

#include <gio/gio.h>

#include <random>

#include "platform/gtk/hotkeys_x11.h"
#include "platform/gtk/native/sni_tray.h"
#include "shell/autostart_xdg.h"
#include "shell/config.h"
#include "shell/files.h"
#include "shell/single_instance_posix.h"

namespace zorvane::gtk {

namespace {

// The common failure for every label-taking method whose label matches no entry in windows_.
Error no_window(std::string_view label) {
  return Error("window not found: " + std::string(label));
}

// Returns 2 * bytes lowercase hex characters, each byte taken from the low 8 bits of one
// random_device call. The constructor asks for 32 bytes, giving a 64-character token_, and 8
// bytes, giving a 16-character suffix for world_.
std::string random_hex(std::size_t bytes) {
  std::random_device rd;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < bytes; ++i) {
    const unsigned v = rd() & 0xffu;
    out += kHex[v >> 4];
    out += kHex[v & 0xfu];
  }
  return out;
}

// Allocated by post and owned by the idle source until run_posted frees it. alive is a share of
// loop_alive_, so the flag can still be read after the GtkPlatform itself is gone.
struct Posted {
  std::function<void()> task;
  std::shared_ptr<std::atomic<bool>> alive;
};

// Runs once on the GTK main loop. It takes back ownership, so the Posted is freed whether or not
// the task runs. It skips the task once loop_alive_ is false and returns G_SOURCE_REMOVE so the
// idle source fires only once.
gboolean run_posted(gpointer data) {
  std::unique_ptr<Posted> posted(static_cast<Posted*>(data));
  if (posted->alive->load()) posted->task();
  return G_SOURCE_REMOVE;
}

// Finds the widget's GtkWin by scanning every label, then compares the new position and size with
// the cached values so that only what actually changed is reported. The cache is refreshed even
// with no sink, which keeps later comparisons correct.
gboolean on_configure(GtkWidget* widget, GdkEventConfigure*, gpointer data) {
  auto* self = static_cast<GtkPlatform*>(data);
  for (const auto& label : self->window_labels()) {
    GtkWin* win = self->find(label);
    if (win == nullptr || win->window != widget) continue;
    int x = 0, y = 0, w = 0, h = 0;
    gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
    gtk_window_get_size(GTK_WINDOW(widget), &w, &h);
    const bool moved = x != win->x || y != win->y;
    const bool resized = w != win->width || h != win->height;
    win->x = x, win->y = y, win->width = w, win->height = h;
    if (self->sink() == nullptr) break;
    // GTK counts logical pixels; events carry physical ones.
    const int scale = gtk_widget_get_scale_factor(widget);
    // At scale factor 2, a 400x300 logical window is reported as Resized with 800x600. A pure move
    // sends only Moved.
    if (resized)
      self->sink()->on_window_event(
          label, {WindowEventKind::Resized, 0, 0, static_cast<std::uint32_t>(w * scale),
                  static_cast<std::uint32_t>(h * scale)});
    if (moved)
      self->sink()->on_window_event(label, {WindowEventKind::Moved, x * scale, y * scale, 0, 0});
    break;
  }
  // FALSE lets GTK's own configure handling carry on.
  return FALSE;
}

// A linear search over windows_ by widget pointer. It returns nullptr once forget has dropped the
// entry, so late signals for a window being torn down are ignored.
GtkWin* by_widget(GtkPlatform* self, GtkWidget* widget) {
  for (const auto& label : self->window_labels())
    if (GtkWin* win = self->find(label); win != nullptr && win->window == widget) return win;
  return nullptr;
}

gboolean on_delete(GtkWidget* widget, GdkEvent*, gpointer data) {
  auto* self = static_cast<GtkPlatform*>(data);
  if (GtkWin* win = by_widget(self, widget); win != nullptr && self->sink() != nullptr) {
    const std::string label = win->label;
    self->sink()->on_window_event(label, {WindowEventKind::CloseRequested});
  }
  return FALSE;  // the program never vetoes a close: the window is destroyed
}

void on_destroy(GtkWidget* widget, gpointer data) {
  auto* self = static_cast<GtkPlatform*>(data);
  GtkWin* win = by_widget(self, widget);
  if (win == nullptr) return;
  // Copied first because forget frees the GtkWin that owns this string.
  const std::string label = win->label;
  // The entry is removed before the sink hears Destroyed, so window_exists and window_labels no
  // longer report it during that call.
  self->forget(widget);
  if (self->sink() != nullptr) self->sink()->on_window_event(label, {WindowEventKind::Destroyed});
}

gboolean on_state(GtkWidget* widget, GdkEventWindowState* event, gpointer data) {
  auto* self = static_cast<GtkPlatform*>(data);
  GtkWin* win = by_widget(self, widget);
  if (win == nullptr) return FALSE;
  // Cached here for is_minimized and is_fullscreen. Until the first window-state event it is
  // empty, so both read false.
  win->state = event->new_window_state;
  // Minimising keeps the size, so no configure event follows; report it as a
  // resize, as the window's owner expects of a minimise.
  if ((event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) != 0 &&
      (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0 && self->sink() != nullptr) {
    const std::string label = win->label;
    const int scale = gtk_widget_get_scale_factor(widget);
    // Uses the width and height cached by the last configure-event, scaled to physical pixels as
    // in on_configure.
    self->sink()->on_window_event(
        label, {WindowEventKind::Resized, 0, 0, static_cast<std::uint32_t>(win->width * scale),
                static_cast<std::uint32_t>(win->height * scale)});
  }
  return FALSE;
}

// Serves both focus-in-event and focus-out-event; event->in chooses Focused or Unfocused.
gboolean on_focus(GtkWidget* widget, GdkEventFocus* event, gpointer data) {
  auto* self = static_cast<GtkPlatform*>(data);
  if (GtkWin* win = by_widget(self, widget); win != nullptr && self->sink() != nullptr) {
    const std::string label = win->label;
    self->sink()->on_window_event(
        label, {event->in ? WindowEventKind::Focused : WindowEventKind::Unfocused});
  }
  return FALSE;
}

}  // namespace

// ui_thread_ starts as the constructing thread and is set again by run_event_loop. token_ and
// world_ are fresh random strings for each GtkPlatform. set_up_context runs in the body, after
// every member has been initialised.
GtkPlatform::GtkPlatform(std::vector<std::string> command_line)
    : command_line_(std::move(command_line)),
      ui_thread_(std::this_thread::get_id()),
      loop_alive_(std::make_shared<std::atomic<bool>>(true)),
      token_(random_hex(32)),
      world_("zorvane-bridge-" + random_hex(8)),
      hotkeys_(std::make_unique<Hotkeys>(*this)) {
  set_up_context();
}

// The flag is cleared first so any Posted still queued skips its task. Each window's handlers are
// disconnected before it is destroyed, so on_destroy cannot call forget and erase from windows_
// while this loop is iterating over it.
GtkPlatform::~GtkPlatform() {
  loop_alive_->store(false);
  hotkeys_.reset();
  trays_.clear();
  for (auto& [label, win] : windows_) {
    (void)label;
    g_signal_handlers_disconnect_by_data(win->window, this);
    gtk_widget_destroy(win->window);
  }
}

// sink_ is set before on_ready so both the ready handler and any signal it triggers can reach the
// sink. After gtk_main returns, post refuses new tasks and handlers stop forwarding. The result is
// the code from the last request_exit, or 0 if there was none.
int GtkPlatform::run_event_loop(EventSink& sink) {
  sink_ = &sink;
  ui_thread_ = std::this_thread::get_id();
  sink.on_ready();
  // The ready handler may already have asked for an exit (a start-up failure).
  if (loop_alive_->load()) gtk_main();
  loop_alive_->store(false);
  sink_ = nullptr;
  return exit_code_;
}

// Queues the task on the GTK main loop at default priority. GLib's idle sources accept this from
// any thread. It returns false without queuing once the loop has ended.
bool GtkPlatform::post(std::function<void()> task) {
  if (!loop_alive_->load()) return false;
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new Posted{std::move(task), loop_alive_},
                  nullptr);
  return true;
}

// On the UI thread the quit happens at once; from elsewhere it is posted. The gtk_main_level check
// covers a request made inside on_ready, before gtk_main starts: clearing loop_alive_ is enough
// there, because run_event_loop then skips gtk_main.
Status GtkPlatform::request_exit(int code) {
  if (!loop_alive_->load()) return Error("the event loop is gone");
  auto quit = [this, code] {
    exit_code_ = code;
    loop_alive_->store(false);
    if (gtk_main_level() > 0) gtk_main_quit();
  };
  if (on_ui_thread()) {
    quit();
    return ok();
  }
  if (!post(quit)) return Error("the event loop is gone");
  return ok();
}

// A duplicate label is refused before any widget is created. The window is entered in windows_
// before it is maximised, made fullscreen or shown, so the signals those calls raise find it
// through by_widget.
Status GtkPlatform::create_window(const WindowConfig& config) {
  if (windows_.contains(config.label))
    return Error("a window labelled " + config.label + " exists");
  auto win = std::make_unique<GtkWin>();
  win->label = config.label;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  win->window = window;
  GtkWindow* w = GTK_WINDOW(window);
  gtk_window_set_title(w, config.title.c_str());
  gtk_window_set_default_size(w, static_cast<int>(config.width), static_cast<int>(config.height));
  // Within a pair, an unset bound falls back to 0 for minimums and G_MAXSHORT for maximums. For
  // example, only max_width 800 yields a maximum of 800 x 32767.
  if (config.min_width || config.min_height || config.max_width || config.max_height) {
    GdkGeometry hints{};
    int mask = 0;
    if (config.min_width || config.min_height) {
      hints.min_width = static_cast<int>(config.min_width.value_or(0));
      hints.min_height = static_cast<int>(config.min_height.value_or(0));
      mask |= GDK_HINT_MIN_SIZE;
    }
    if (config.max_width || config.max_height) {
      hints.max_width = static_cast<int>(config.max_width.value_or(G_MAXSHORT));
      hints.max_height = static_cast<int>(config.max_height.value_or(G_MAXSHORT));
      mask |= GDK_HINT_MAX_SIZE;
    }
    gtk_window_set_geometry_hints(w, nullptr, &hints, static_cast<GdkWindowHints>(mask));
  }
  // An explicit position needs both x and y; with only one of them, the window is centred if
  // center is set, and otherwise left to the window manager.
  if (config.x && config.y)
    gtk_window_move(w, static_cast<int>(*config.x), static_cast<int>(*config.y));
  else if (config.center)
    gtk_window_set_position(w, GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(w, config.resizable);
  gtk_window_set_decorated(w, config.decorations);
  gtk_window_set_deletable(w, config.closable);
  gtk_window_set_keep_above(w, config.always_on_top);
  gtk_window_set_keep_below(w, config.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(w, config.skip_taskbar);
  gtk_window_set_accept_focus(w, config.focusable);
  gtk_window_set_focus_on_map(w, config.focus);
  // The setting lives on the process-wide default GtkSettings, so it changes windows that are
  // already open as well.
  if (config.theme != Theme::FollowSystem) {
    // Fixed theme: the dark or light variant, whatever the desktop prefers.
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
                 config.theme == Theme::Dark ? TRUE : FALSE, nullptr);
  }

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  win->box = box;
  win->view = make_view(*win, config);
  // Packed at the end of the vertical box so that a menu bar added by install_menu sits above the
  // view.
  gtk_box_pack_end(GTK_BOX(box), GTK_WIDGET(win->view), TRUE, TRUE, 0);
  if (app_menu_) install_menu(*win);

  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_state), this);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus), this);
  g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus), this);

  // The reference is taken before the move, because win is empty afterwards.
  GtkWin& ref = *win;
  windows_.emplace(config.label, std::move(win));
  if (config.maximized) gtk_window_maximize(w);
  if (config.fullscreen) gtk_window_fullscreen(w);
  if (config.visible) {
    gtk_widget_show_all(window);
    if (config.focus) gtk_window_present(w);
  } else {
    // A hidden window still has its contents shown, so a later show of the window alone displays
    // them.
    gtk_widget_show_all(box);
  }
  // The page load starts last, once the window and its handlers are fully set up.
  webkit_web_view_load_uri(ref.view, config.url.c_str());
  return ok();
}

// The std::less<> comparator allows lookup by string_view without building a std::string.
GtkWin* GtkPlatform::find(std::string_view label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

// Matches by widget pointer. Erasing destroys the GtkWin record but not the GTK widget it points
// to.
void GtkPlatform::forget(GtkWidget* window) {
  std::erase_if(windows_, [window](const auto& entry) { return entry.second->window == window; });
}

bool GtkPlatform::window_exists(std::string_view label) const {
  return windows_.contains(label);
}

// Returns copies, so callers such as the signal handlers iterate over a snapshot that is
// unaffected by later changes to windows_.
std::vector<std::string> GtkPlatform::window_labels() const {
  std::vector<std::string> labels;
  for (const auto& [label, win] : windows_) {
    (void)win;
    labels.push_back(label);
  }
  return labels;
}

Status GtkPlatform::show(std::string_view label) {
  GtkWin* win = find(label);
  if (win == nullptr) return no_window(label);
  gtk_widget_show(win->window);
  return ok();
}

Status GtkPlatform::hide(std::string_view label) {
  GtkWin* win = find(label);
  if (win == nullptr) return no_window(label);
  gtk_widget_hide(win->window);
  return ok();
}

Status GtkPlatform::unminimize(std::string_view label) {
  GtkWin* win = find(label);
  if (win == nullptr) return no_window(label);
  gtk_window_deiconify(GTK_WINDOW(win->window));
  return ok();
}

Status GtkPlatform::set_focus(std::string_view label) {
  GtkWin* win = find(label);
  if (win == nullptr) return no_window(label);
  gtk_window_present(GTK_WINDOW(win->window));
  return ok();
}

Result<bool> GtkPlatform::is_minimized(std::string_view label) {
  GtkWin* win = find(label);
  if (win == nullptr) return no_window(label);
  return (win->state & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

Result<bool> GtkPlatform::is_fullscreen(std::string_view label) {
  GtkWin* win = find(label);
  if (win == nullptr) return no_window(label);
  return (win->state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

Status GtkPlatform::set_fullscreen(std::string_view label, bool on) {
  GtkWin* win = find(label);
  if (win == nullptr) return no_window(label);
  if (on)
    gtk_window_fullscreen(GTK_WINDOW(win->window));
  else
    gtk_window_unfullscreen(GTK_WINDOW(win->window));
  return ok();
}

Status GtkPlatform::set_always_on_top(std::string_view label, bool on) {
  GtkWin* win = find(label);
  if (win == nullptr) return no_window(label);
  gtk_window_set_keep_above(GTK_WINDOW(win->window), on);
  return ok();
}

// The label is only checked for existence; the progress goes to a single launcher entry shared by
// every window.
Status GtkPlatform::set_progress(std::string_view label, std::optional<ProgressStatus> status,
                                 std::optional<std::uint64_t> value) {
  if (find(label) == nullptr) return no_window(label);
  return progress_.set(status, value);
}

Status GtkPlatform::set_window_icon(std::string_view label, const Icon& icon) {
  GtkWin* win = find(label);
  if (win == nullptr) return no_window(label);
  // Expects tightly packed 8-bit RGBA. For example, a 16x16 icon must be exactly 1024 bytes, with
  // a row stride of 64.
  if (icon.width == 0 || icon.height == 0 ||
      icon.rgba.size() != std::size_t{icon.width} * icon.height * 4)
    return Error("invalid icon");
  GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
  GdkPixbuf* pixbuf =
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                static_cast<int>(icon.height), static_cast<int>(icon.width * 4));
  // The pixbuf keeps its own reference to the bytes, and the window keeps its own reference to the
  // pixbuf, so both local references are released here.
  g_bytes_unref(bytes);
  gtk_window_set_icon(GTK_WINDOW(win->window), pixbuf);
  g_object_unref(pixbuf);
  return ok();
}

Result<PhysicalSize> GtkPlatform::inner_size(std::string_view label) {
  GtkWin* win = find(label);
  if (win == nullptr) return no_window(label);
  int w = 0, h = 0;
  gtk_window_get_size(GTK_WINDOW(win->window), &w, &h);
  const int scale = gtk_widget_get_scale_factor(win->window);
  // The size is in GTK's logical pixels, multiplied by the scale; for example, 640x480 at scale 2
  // returns 1280x960.
  return PhysicalSize{static_cast<std::uint32_t>(w * scale), static_cast<std::uint32_t>(h * scale)};
}

Result<PhysicalPosition> GtkPlatform::outer_position(std::string_view label) {
  GtkWin* win = find(label);
  if (win == nullptr) return no_window(label);
  int x = 0, y = 0;
  gtk_window_get_position(GTK_WINDOW(win->window), &x, &y);
  const int scale = gtk_widget_get_scale_factor(win->window);
  return PhysicalPosition{x * scale, y * scale};
}

Result<bool> GtkPlatform::is_maximized(std::string_view label) {
  GtkWin* win = find(label);
  if (win == nullptr) return no_window(label);
  return gtk_window_is_maximized(GTK_WINDOW(win->window)) != FALSE;
}

Result<bool> GtkPlatform::is_visible(std::string_view label) {
  GtkWin* win = find(label);
  if (win == nullptr) return no_window(label);
  return gtk_widget_get_visible(win->window) != FALSE;
}

Result<bool> GtkPlatform::is_decorated(std::string_view label) {
  GtkWin* win = find(label);
  if (win == nullptr) return no_window(label);
  return gtk_window_get_decorated(GTK_WINDOW(win->window)) != FALSE;
}

// Lists the monitors of the window's display. Each monitor is scaled by its own factor, not by the
// window's, and monitors GDK returns as null are skipped.
Result<std::vector<MonitorArea>> GtkPlatform::available_monitors(std::string_view label) {
  GtkWin* win = find(label);
  if (win == nullptr) return no_window(label);
  GdkDisplay* display = gtk_widget_get_display(win->window);
  std::vector<MonitorArea> monitors;
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    if (monitor == nullptr) continue;
    GdkRectangle r{};
    gdk_monitor_get_geometry(monitor, &r);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    monitors.push_back({{r.x * scale, r.y * scale},
                        {static_cast<std::uint32_t>(r.width * scale),
                         static_cast<std::uint32_t>(r.height * scale)}});
  }
  return monitors;
}

Status GtkPlatform::set_decorations(std::string_view label, bool on) {
  GtkWin* win = find(label);
  if (win == nullptr) return no_window(label);
  gtk_window_set_decorated(GTK_WINDOW(win->window), on);
  return ok();
}

Status GtkPlatform::set_outer_position(std::string_view label, PhysicalPosition position) {
  GtkWin* win = find(label);
  if (win == nullptr) return no_window(label);
  const int scale = gtk_widget_get_scale_factor(win->window);
  // Integer division drops the remainder: x 1001 at scale 2 moves the window to logical 500, which
  // reads back as 1000.
  gtk_window_move(GTK_WINDOW(win->window), position.x / scale, position.y / scale);
  return ok();
}

Status GtkPlatform::set_inner_size(std::string_view label, PhysicalSize size) {
  GtkWin* win = find(label);
  if (win == nullptr) return no_window(label);
  const int scale = gtk_widget_get_scale_factor(win->window);
  const int w = static_cast<int>(size.width / static_cast<std::uint32_t>(scale));
  const int h = static_cast<int>(size.height / static_cast<std::uint32_t>(scale));
  // Truncation can reach zero. For example, width 1 at scale 2 gives 0 and is rejected rather than
  // passed to GTK.
  if (w <= 0 || h <= 0) return Error("invalid size");
  gtk_window_resize(GTK_WINDOW(win->window), w, h);
  return ok();
}

Status GtkPlatform::maximize(std::string_view label) {
  GtkWin* win = find(label);
  if (win == nullptr) return no_window(label);
  gtk_window_maximize(GTK_WINDOW(win->window));
  return ok();
}

Result<std::string> GtkPlatform::current_dir() const {
  gchar* dir = g_get_current_dir();
  std::string out = dir != nullptr ? dir : "";
  g_free(dir);
  // A null result and an empty path both become an error.
  if (out.empty()) return Error("no current folder");
  return out;
}

Result<std::string> GtkPlatform::executable_path() const {
  GError* error = nullptr;
  // Resolves the symbolic link the kernel keeps for the running executable, and uses GLib's error
  // message when one is given.
  gchar* path = g_file_read_link("/proc/self/exe", &error);
  if (path == nullptr) {
    Error failure(error != nullptr ? error->message : "cannot read /proc/self/exe");
    g_clear_error(&error);
    return failure;
  }
  std::string out = path;
  g_free(path);
  return out;
}

Result<std::string> GtkPlatform::config_dir() const {
  return xdg_config_home();
}

std::shared_ptr<AutostartStore> GtkPlatform::autostart_store() {
  auto home = xdg_config_home();
  // A missing config folder yields a store with no folder rather than a failure.
  return std::make_shared<XdgAutostartStore>(home.ok() ? std::optional<std::string>(home.value())
                                                       : std::nullopt);
}

Result<bool> GtkPlatform::claim_single_instance(std::string_view, std::string_view,
                                                HandoverReceiver receiver) {
  // The executable's main already claimed the session before loading this
  // library and left its listening socket for us.
  return posix::attach_handover_receiver(std::move(receiver));
}

Status GtkPlatform::set_execution_state(std::uint32_t flags) {
  return sleep_.set_execution_state(flags);
}

std::optional<ShortcutError> GtkPlatform::register_global_shortcut(const Shortcut& shortcut) {
  return hotkeys_->grab(shortcut);
}

Status GtkPlatform::open_url(std::string_view url) {
  GError* error = nullptr;
  const std::string text(url);
  // Opens the URI with the desktop's default handler for its scheme.
  if (!g_app_info_launch_default_for_uri(text.c_str(), nullptr, &error)) {
    Error failure(error != nullptr ? error->message : "failed to open " + text);
    g_clear_error(&error);
    return failure;
  }
  return ok();
}

}  // namespace zorvane::gtk
