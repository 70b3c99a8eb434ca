#pragma once
// The global-shortcut facility: a table of registered system-wide shortcuts
// and one application-wide handler.

#include <functional>
#include <mutex>
#include <vector>

#include "shell/service.h"
#include "shell/shortcut.h"

namespace zorvane::shell {

using ShortcutHandler = std::function<void(App&, const Shortcut&, ShortcutState)>;

inline constexpr std::string_view kHotKeyTakenPrefix = "HotKey already registered: ";

// The error text of a refused registration.
std::string shortcut_error_text(const Shortcut& shortcut, const ShortcutError& error);

class GlobalShortcutService final : public Service {
 public:
  explicit GlobalShortcutService(ShortcutHandler app_handler) : app_handler_(std::move(app_handler)) {}
  std::string_view name() const override { return "global-shortcut"; }

  // Registers the combination with the system, on the UI thread; the caller
  // waits for the answer. `own` is the shortcut's own handler, if any.
  Status register_shortcut(App& app, const Shortcut& shortcut, ShortcutHandler own = {});
  bool is_registered(const Shortcut& shortcut) const;

  // A registered shortcut fired: its own handler, then the application-wide one.
  void dispatch(App& app, const Shortcut& shortcut, ShortcutState state);

 private:
  struct Entry {
    Shortcut shortcut;
    ShortcutHandler own;
  };
  ShortcutHandler app_handler_;
  mutable std::mutex mutex_;
  std::vector<Entry> registered_;
};

}  // namespace zorvane::shell
