#pragma once
// The application: built from services, state, commands and a setup step, run
// over the platform's event loop.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/commands.h"
#include "shell/config.h"
#include "shell/events.h"
#include "shell/platform.h"
#include "shell/service.h"
#include "shell/state.h"
#include "shell/window.h"

namespace zorvane::shell {

class App;
class Bridge;

using SetupFn = std::function<Status(App&)>;
using MenuHandler = std::function<void(App&, std::string_view id)>;
using WindowListener = std::function<void(const WindowEvent&)>;
using TrayMenuHandler = std::function<void(App&, std::string_view item_id)>;
using TrayIconHandler = std::function<void(App&, const TrayIconEvent&)>;

class App final : public EventSink {
 public:
  App(Platform& platform, std::shared_ptr<const Config> config, std::unique_ptr<StateRegistry> state,
      std::vector<std::unique_ptr<Service>> services, CommandTable commands, SetupFn setup);
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  Platform& platform() { return platform_; }
  const Config& config() const { return *config_; }

  // Application state, looked up by type (fatal when missing).
  template <class T>
  T& state() {
    return state_->get<T>();
  }
  template <class T>
  T* try_state() {
    return state_->try_get<T>();
  }
  template <class T>
  void manage(T value) {
    state_->manage(std::make_shared<T>(std::move(value)));
  }
  template <class T>
  void manage_shared(std::shared_ptr<T> value) {
    state_->manage(std::move(value));
  }

  // Services, by type; nullptr when not registered.
  template <class S>
  S* service() {
    for (auto& s : services_)
      if (auto* found = dynamic_cast<S*>(s.get())) return found;
    return nullptr;
  }
  std::vector<std::string_view> service_names() const;

  std::optional<Window> get_window(std::string_view label);

  EventBus& events() { return events_; }
  Status emit(std::string_view name, const Json& payload);
  Result<ListenerId> listen(std::string_view name, EventHandler handler);

  // The application-wide menu event handlers.
  void on_menu(MenuHandler handler);
  // Listens to the events of one window.
  void listen_window(std::string_view label, WindowListener listener);

  // Adds a tray icon. Its handlers receive its menu and icon events from then
  // on; when the platform cannot build it, nothing is kept.
  Status create_tray(const TrayIconSpec& spec, TrayMenuHandler on_menu, TrayIconHandler on_icon);

  // Asks the event loop for an orderly exit.
  Status exit(int code) { return platform_.request_exit(code); }
  // Runs the services' exit steps and ends the process at once with the code:
  // for when an orderly exit cannot even be queued.
  [[noreturn]] void exit_now(int code);

  const CommandTable& commands() const { return commands_; }
  Bridge& bridge() { return *bridge_; }

  // Runs the services' init steps in order. A value is an exit code: the
  // process is to end at once (a second launch).
  Result<std::optional<int>> init_services();
  // Runs the event loop; returns the exit code. After the loop the services'
  // exit steps run, unless start-up failed.
  int run_loop();

  // EventSink
  void on_ready() override;
  void on_window_event(std::string_view label, const WindowEvent& event) override;
  void on_menu_event(std::string_view id) override;
  void on_shortcut_event(const Shortcut& shortcut, ShortcutState state) override;
  void on_page_call(PageCall call) override;
  // The packaged pages at the local origin ("/" is "/index.html").
  Result<LocalResource> on_local_request(std::string_view path) override;
  void on_tray_menu_event(std::string_view tray_id, std::string_view item_id) override;
  void on_tray_icon_event(const TrayIconEvent& event) override;

  // The message of a start-up failure inside the loop, if there was one.
  const std::optional<std::string>& startup_failure() const { return startup_failure_; }

 private:
  void fail_startup(std::string message);

  Platform& platform_;
  std::shared_ptr<const Config> config_;
  std::unique_ptr<StateRegistry> state_;
  std::vector<std::unique_ptr<Service>> services_;
  CommandTable commands_;
  SetupFn setup_;
  EventBus events_;
  std::unique_ptr<Bridge> bridge_;
  std::vector<MenuHandler> menu_handlers_;
  std::vector<std::pair<std::string, WindowListener>> window_listeners_;
  struct TrayHandlers {
    std::string id;
    TrayMenuHandler on_menu;
    TrayIconHandler on_icon;
  };
  std::vector<TrayHandlers> trays_;
  std::optional<std::string> startup_failure_;
  bool setup_done_ = false;
};

class AppBuilder {
 public:
  AppBuilder& plugin(std::unique_ptr<Service> service);
  template <class T>
  AppBuilder& manage(T value) {
    state_->manage(std::make_shared<T>(std::move(value)));
    return *this;
  }
  AppBuilder& invoke_handler(CommandTable commands);
  AppBuilder& setup(SetupFn setup);

  std::vector<std::string_view> service_names() const;

  // Builds the application and runs it. Returns the exit code; a build
  // failure comes back as an error.
  Result<int> build_and_run(Platform& platform, std::shared_ptr<const Config> config);

 private:
  std::unique_ptr<StateRegistry> state_ = std::make_unique<StateRegistry>();
  std::vector<std::unique_ptr<Service>> services_;
  CommandTable commands_;
  SetupFn setup_;
};

}  // namespace zorvane::shell
