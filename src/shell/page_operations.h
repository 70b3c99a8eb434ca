#pragma once
// The shell's operations that pages call by "plugin:<area>|<operation>" names:
// events, dialogs, notifications and the URL opener. The bridge dispatches
// them after the access decision; their native side is the platform's.

#include "shell/bridge.h"

namespace zorvane::shell {

class App;

// Adds the event operations, and those of the dialog, notification and opener
// services that the application has registered.
void add_page_operations(App& app, Bridge& bridge);

}  // namespace zorvane::shell
