/*
 * Registers system-wide shortcuts on the UI thread and routes their firings to handlers.
 * register_shortcut either asks the platform in place or posts the request and blocks on a promise
 * for the answer. On success it records the shortcut with its own handler under the mutex, and
 * is_registered and dispatch read that table. shortcut_error_text turns a refusal into the text of
 * the returned error.
 */
#include "shell/global_shortcut.h"

#include <future>
#include <memory>

#include "shell/app.h"

namespace zorvane::shell {

std::string shortcut_error_text(const Shortcut& shortcut, const ShortcutError& error) {
  switch (error.refusal) {
    case ShortcutRefusal::AlreadyRegistered:
      return std::string(kHotKeyTakenPrefix) + shortcut.description();
    case ShortcutRefusal::Os:
      return error.os_message;
    case ShortcutRefusal::NoAnswer:
      return "failed to receive the answer from the UI thread: " + error.os_message;
  }
  return error.os_message;
}

Status GlobalShortcutService::register_shortcut(App& app, const Shortcut& shortcut,
                                                ShortcutHandler own) {
  Platform& platform = app.platform();
  std::optional<ShortcutError> refused;
  if (platform.on_ui_thread()) {
    // Already on the UI thread: carry it out in place (queuing and waiting would never return).
    refused = platform.register_global_shortcut(shortcut);
  } else {
    // The promise is shared between this thread and the posted task: the task sets the value and
    // this thread waits on the future.
    auto answer = std::make_shared<std::promise<std::optional<ShortcutError>>>();
    auto future = answer->get_future();
    const bool queued = platform.post(
        [&platform, shortcut, answer] { answer->set_value(platform.register_global_shortcut(shortcut)); });
    if (!queued) {
      refused = ShortcutError{ShortcutRefusal::NoAnswer, 0, "the event loop is gone"};
    } else {
      refused = future.get();
    }
  }
  // A refused shortcut is never added to the table.
  if (refused) return Error(shortcut_error_text(shortcut, *refused), refused->code);
  std::lock_guard<std::mutex> lock(mutex_);
  registered_.push_back({shortcut, std::move(own)});
  return ok();
}

bool GlobalShortcutService::is_registered(const Shortcut& shortcut) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& e : registered_)
    if (e.shortcut == shortcut) return true;
  return false;
}

void GlobalShortcutService::dispatch(App& app, const Shortcut& shortcut, ShortcutState state) {
  ShortcutHandler own;
  bool known = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& e : registered_) {
      if (e.shortcut == shortcut) {
        // The handler is copied out so that both handlers run after the lock is released; a
        // handler that registers or queries shortcuts would otherwise block on the same mutex.
        own = e.own;
        known = true;
        break;
      }
    }
  }
  // An unknown shortcut reaches neither handler, not even the application-wide one.
  if (!known) return;
  if (own) own(app, shortcut, state);
  if (app_handler_) app_handler_(app, shortcut, state);
}

}  // namespace zorvane::shell
