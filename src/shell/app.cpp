/*
 * Implements the application core, which receives callbacks from the platform's event loop and
 * dispatches them. AppBuilder::build_and_run moves its parts into an App, runs each service's
 * init, and then enters run_loop, which blocks in Platform::run_event_loop with the App as the
 * event sink. The platform calls on_ready first; it creates the configured windows and runs the
 * setup hook, and any failure is recorded through fail_startup, which asks the loop to exit with
 * code 1. Window, menu, shortcut, page and tray events then reach services, listeners and handlers
 * through the on_* methods.
 */
#include "shell/app.h"

#include <cstdio>
#include <cstdlib>

#include "shell/assets.h"
#include "shell/bridge.h"
#include "shell/global_shortcut.h"
#include "shell/page_operations.h"

namespace zorvane::shell {

App::App(Platform& platform, std::shared_ptr<const Config> config,
         std::unique_ptr<StateRegistry> state, std::vector<std::unique_ptr<Service>> services,
         CommandTable commands, SetupFn setup)
    : platform_(platform),
      config_(std::move(config)),
      state_(std::move(state)),
      services_(std::move(services)),
      commands_(std::move(commands)),
      setup_(std::move(setup)),
      events_(platform),
      bridge_(std::make_unique<Bridge>(*this)) {
  // This runs in the body, after every member exists; bridge_ is declared after the other members,
  // so when Bridge is built from *this they are already initialized.
  add_page_operations(*this, *bridge_);
}

App::~App() = default;

std::vector<std::string_view> App::service_names() const {
  std::vector<std::string_view> names;
  for (const auto& s : services_) names.push_back(s->name());
  return names;
}

std::optional<Window> App::get_window(std::string_view label) {
  if (!platform_.window_exists(label)) return std::nullopt;
  return Window(platform_, std::string(label));
}

Status App::emit(std::string_view name, const Json& payload) {
  // Text that is not valid UTF-8 (raw system text, say) is carried with U+FFFD
  // in place of the bad bytes instead of ending the program.
  return events_.emit(name, payload.dump(-1, ' ', false, Json::error_handler_t::replace));
}

Result<ListenerId> App::listen(std::string_view name, EventHandler handler) {
  return events_.listen(name, std::move(handler));
}

void App::on_menu(MenuHandler handler) { menu_handlers_.push_back(std::move(handler)); }

void App::listen_window(std::string_view label, WindowListener listener) {
  window_listeners_.emplace_back(std::string(label), std::move(listener));
}

Status App::create_tray(const TrayIconSpec& spec, TrayMenuHandler on_menu,
                        TrayIconHandler on_icon) {
  // When the platform fails, nothing is added, so trays_ lists only trays that were actually
  // built.
  if (Status built = platform_.create_tray(spec); !built.ok()) return built;
  trays_.push_back({spec.id, std::move(on_menu), std::move(on_icon)});
  return ok();
}

void App::exit_now(int code) {
  for (auto& s : services_) s->on_exit(*this);
  // std::_Exit skips atexit handlers, destructors and stdio flushing, so all output streams are
  // flushed here first.
  std::fflush(nullptr);
  std::_Exit(code);
}

Result<std::optional<int>> App::init_services() {
  // Services start in registration order. The first error, or the first service that returns an
  // exit code, stops the walk, and the services after it are never initialized.
  for (auto& s : services_) {
    auto outcome = s->init(*this);
    if (!outcome.ok()) return outcome.error();
    if (outcome.value().has_value()) return outcome;
  }
  return std::optional<int>();
}

int App::run_loop() {
  const int code = platform_.run_event_loop(*this);
  if (startup_failure_) {
    std::fprintf(stderr, "%s\n", startup_failure_->c_str());
    std::fflush(stderr);
    // A failure must never look like success, so a loop code of 0 becomes 1 while any other code
    // is kept, and services' on_exit is skipped.
    return code == 0 ? 1 : code;
  }
  for (auto& s : services_) s->on_exit(*this);
  return code;
}

void App::fail_startup(std::string message) {
  startup_failure_ = std::move(message);
  // If the exit cannot be queued, the loop would never end, so the message is printed here and the
  // process stops at once without services' exit steps.
  if (!platform_.request_exit(1).ok()) {
    std::fprintf(stderr, "%s\n", startup_failure_->c_str());
    std::fflush(stderr);
    std::_Exit(1);
  }
}

void App::on_ready() {
  // Create every window of the configuration whose create flag is set.
  for (const auto& window : config_->windows) {
    if (!window.create) continue;
    Status created = platform_.create_window(window);
    // The first window that fails stops start-up: later windows are not created, the setup hook
    // does not run, and setup_done_ stays false.
    if (!created.ok()) {
      fail_startup("Failed to setup app: " + created.error().message);
      return;
    }
    // The window icon is decoration: a front end without one keeps its default.
    if (config_->default_window_icon)
      (void)platform_.set_window_icon(window.label, *config_->default_window_icon);
    for (auto& s : services_) s->on_window_created(*this, window.label);
  }
  if (setup_) {
    Status result = setup_(*this);
    if (!result.ok()) {
      fail_startup("Failed to setup app: error encountered during setup hook: " +
                   result.error().message);
      return;
    }
  }
  setup_done_ = true;
}

void App::on_window_event(std::string_view label, const WindowEvent& event) {
  // Services see each event before the per-window listeners do.
  for (auto& s : services_) s->on_window_event(*this, label, event);
  // Copy: a listener may add listeners.
  auto listeners = window_listeners_;
  for (auto& [window_label, listener] : listeners)
    if (window_label == label) listener(event);
  if (event.kind == WindowEventKind::Destroyed) {
    // Listeners for a destroyed label are dropped, so a later window that reuses the label starts
    // with none.
    std::erase_if(window_listeners_, [label](const auto& l) { return l.first == label; });
    // With no window left, the loop ends with exit code 0.
    if (platform_.window_labels().empty()) (void)platform_.request_exit(0);
  }
}

void App::on_menu_event(std::string_view id) {
  // The handlers are copied for the same reason as the window listeners, so a handler may register
  // more handlers during dispatch.
  auto handlers = menu_handlers_;
  for (auto& handler : handlers) handler(*this, id);
}

void App::on_shortcut_event(const Shortcut& shortcut, ShortcutState state) {
  // Without a registered GlobalShortcutService, shortcut events are ignored.
  if (auto* shortcuts = service<GlobalShortcutService>()) shortcuts->dispatch(*this, shortcut, state);
}

void App::on_page_call(PageCall call) { bridge_->handle(std::move(call)); }

Result<LocalResource> App::on_local_request(std::string_view path) {
  // For example, "" and "/" both look up "/index.html", while "/app.js" is used unchanged as its
  // own key.
  const std::string key = path.empty() || path == "/" ? std::string("/index.html") : std::string(path);
  const Asset* asset = config_->asset(key);
  if (asset == nullptr) return Error("not found: " + key);
#if defined(_WIN32)
  return Error("compressed assets are not supported in this build");
#else
  Result<std::string> body = decode_asset(*asset);
  if (!body.ok()) return body.error();
  return LocalResource{asset->mime_type, std::move(body.value())};
#endif
}

void App::on_tray_menu_event(std::string_view tray_id, std::string_view item_id) {
  for (const auto& tray : trays_) {
    // Only the first tray with a matching id and a menu handler is called, so a later tray with
    // the same id never receives menu events.
    if (tray.id != tray_id || !tray.on_menu) continue;
    auto handler = tray.on_menu;  // a handler may add trays
    handler(*this, item_id);
    return;
  }
}

void App::on_tray_icon_event(const TrayIconEvent& event) {
  for (const auto& tray : trays_) {
    if (tray.id != event.tray_id || !tray.on_icon) continue;
    auto handler = tray.on_icon;
    handler(*this, event);
    return;
  }
}

AppBuilder& AppBuilder::plugin(std::unique_ptr<Service> service) {
  services_.push_back(std::move(service));
  return *this;
}

AppBuilder& AppBuilder::invoke_handler(CommandTable commands) {
  commands_ = std::move(commands);
  return *this;
}

AppBuilder& AppBuilder::setup(SetupFn setup) {
  setup_ = std::move(setup);
  return *this;
}

std::vector<std::string_view> AppBuilder::service_names() const {
  std::vector<std::string_view> names;
  for (const auto& s : services_) names.push_back(s->name());
  return names;
}

Result<int> AppBuilder::build_and_run(Platform& platform, std::shared_ptr<const Config> config) {
  // The builder's state, services, commands and setup are moved into the App, which lives only for
  // this call.
  App app(platform, std::move(config), std::move(state_), std::move(services_),
          std::move(commands_), std::move(setup_));
  auto init = app.init_services();
  if (!init.ok()) return init.error();
  // An exit code from a service's init ends the run here, before the event loop starts and without
  // on_ready.
  if (init.value().has_value()) return *init.value();
  return app.run_loop();
}

}  // namespace zorvane::shell
