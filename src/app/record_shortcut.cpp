/*
 * Defines the system-wide recording shortcut and turns each press of it, like the File menu item,
 * into a single "record-toggle" event for the page.
 */
#include "app/record_shortcut.h"

#include "shell/fatal.h"
#include "shell/global_shortcut.h"

namespace zorvane_desktop_lib {

Shortcut recording_shortcut() {
  return Shortcut{zorvane::shell::kControl | zorvane::shell::kShift, "KeyR"};
}

Status emit_record_toggle(App& app) { return app.emit(kRecordToggleEvent, nullptr); }

void handle_record_shortcut(App& app, const Shortcut&, ShortcutState state) {
  // Only the press emits, so one press-and-release toggles recording once.
  if (state == ShortcutState::Pressed) (void)emit_record_toggle(app);
}

Status register_record_shortcut(App& app, const Shortcut& shortcut) {
  auto* facility = app.service<zorvane::shell::GlobalShortcutService>();
  // A missing service ends the process with a message naming the service type.
  if (facility == nullptr)
    zorvane::shell::fatal("application state not registered: " +
                          zorvane::shell::type_name<zorvane::shell::GlobalShortcutService>());
  return facility->register_shortcut(app, shortcut);
}

}  // namespace zorvane_desktop_lib
