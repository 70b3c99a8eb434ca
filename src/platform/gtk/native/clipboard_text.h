#pragma once
// Text on the desktop's clipboard (the CLIPBOARD selection, not the primary one).

#include <functional>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace zorvane::gtk {

// Puts the text on the clipboard; the program serves it until another
// program takes the clipboard over.
shell::Status clipboard_write_text(std::string_view text);

// Asks for the clipboard's text; `done` runs once, on the UI thread, with the
// text or an error when the clipboard holds none.
void clipboard_read_text(std::function<void(shell::Result<std::string>)> done);

}  // namespace zorvane::gtk
