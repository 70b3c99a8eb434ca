#pragma once
// Keeping the display and the system awake during an export.
//
// The request goes to org.freedesktop.ScreenSaver.Inhibit on the session bus.
// That is the interface the desktops' own power managers serve (GNOME's
// session manager, KDE's power management, the Xfce, MATE and Cinnamon power
// managers) and it stops both the blanking of the display and the idle
// suspend, like the Windows request this stands for. It does not block a
// suspend the user asks for (lid, menu), as logind's "sleep" lock would. The
// desktop portal's Inhibit serves sandboxed programs and needs a running
// portal; logind's "idle" lock is not read by most screen savers. The
// service drops the request by itself when the program's bus connection
// goes away, so a crash leaves nothing behind.
//
// Requests are not counted: one release undoes any number of prevents.

#include <gio/gio.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "shell/result.h"

namespace zorvane::gtk {

class SleepInhibit {
 public:
  SleepInhibit() = default;
  ~SleepInhibit();
  SleepInhibit(const SleepInhibit&) = delete;
  SleepInhibit& operator=(const SleepInhibit&) = delete;

  // Asks the desktop to keep the display and the system awake. The answer
  // comes later; a missing service is not reported.
  void prevent();
  // Withdraws the request, if one is held or on its way.
  void allow();

  // The execution-state request in its Windows flag form: ES_CONTINUOUS with
  // ES_SYSTEM_REQUIRED or ES_DISPLAY_REQUIRED prevents, ES_CONTINUOUS alone allows.
  shell::Status set_execution_state(std::uint32_t flags);

  // Whether the desktop holds a request of ours (for tests).
  bool held() const { return state_->cookie.has_value(); }

 private:
  struct State {
    GDBusConnection* bus = nullptr;
    bool wanted = false;
    bool pending = false;  // an Inhibit call is on its way
    std::optional<std::uint32_t> cookie;
    ~State();
  };
  static void release(State& state);
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace zorvane::gtk
