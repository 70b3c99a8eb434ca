#pragma once
// Text at the Win32 boundary: the system speaks UTF-16, the program UTF-8.

#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"

namespace zorvane::win32 {

// Invalid sequences become U+FFFD in both directions.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// The system's text for an error code, without its line end, followed by
// " (os error N)". Used for every error that reaches the page.
std::string os_error_text(unsigned long code);
shell::Error os_error(unsigned long code);

// The process's arguments, exactly as the system holds them
// (CommandLineToArgvW over GetCommandLineW), each as UTF-8; the program's
// path first.
std::vector<std::string> command_line_utf8();

// The full path of the running executable, without a "\\?\" prefix.
shell::Result<std::wstring> executable_path();

}  // namespace zorvane::win32
