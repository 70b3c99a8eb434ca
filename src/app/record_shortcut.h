#pragma once
// The system-wide recording shortcut, Ctrl+Shift+R, and the "record-toggle" event.

#include <string_view>

#include "shell/app.h"
#include "shell/shortcut.h"

namespace zorvane_desktop_lib {

using zorvane::shell::App;
using zorvane::shell::Shortcut;
using zorvane::shell::ShortcutState;
using zorvane::shell::Status;

inline constexpr std::string_view kRecordToggleEvent = "record-toggle";

// Control + Shift + the physical key R; built from constants, not parsed.
Shortcut recording_shortcut();

// Emits "record-toggle" with a null payload to every listener.
Status emit_record_toggle(App& app);
// The application-wide shortcut handler: Pressed emits, Released does nothing.
void handle_record_shortcut(App& app, const Shortcut& shortcut, ShortcutState state);
// Registers the shortcut with the global-shortcut facility, with no handler of its own.
Status register_record_shortcut(App& app, const Shortcut& shortcut);

}  // namespace zorvane_desktop_lib
