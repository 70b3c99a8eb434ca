/*
 * Converts between UTF-8 and UTF-16 at the system boundary and wraps a few Win32 queries whose
 * answers come back as UTF-16. widen and narrow each call the system converter twice: first with
 * no buffer to learn the length, then to fill a string of exactly that size. The remaining
 * functions build on narrow so that the program only ever sees UTF-8 text and errors.
 */
#include "platform/win32/text.h"

#include <windows.h>
#include <shellapi.h>

namespace zorvane::win32 {

std::wstring widen(std::string_view utf8) {
  // Empty input returns early, before the two-pass conversion.
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

std::string os_error_text(unsigned long code) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text;
  // The system-allocated buffer is copied and then freed with LocalFree; for an unknown code the
  // text stays empty and only the " (os error N)" part remains.
  if (n > 0 && buffer) text.assign(buffer, n);
  if (buffer) LocalFree(buffer);
  // Trailing carriage returns, line feeds and spaces are trimmed so the suffix follows the message
  // directly.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
    text.pop_back();
  return narrow(text) + " (os error " + std::to_string(code) + ")";
}

shell::Error os_error(unsigned long code) { return shell::Error(os_error_text(code), static_cast<int>(code)); }

std::vector<std::string> command_line_utf8() {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  if (!argv) return args;
  for (int i = 0; i < count; ++i) args.push_back(narrow(argv[i]));
  LocalFree(argv);
  return args;
}

shell::Result<std::wstring> executable_path() {
  // Starts at MAX_PATH and doubles while the answer fills the whole buffer, which signals
  // truncation; n below the size means the full path fit.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return os_error(GetLastError());
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  // Long-path prefixes are removed: \\?\UNC\server\share becomes \\server\share and \\?\C:\x
  // becomes C:\x.
  if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + path.substr(8);
  if (path.starts_with(L"\\\\?\\")) return path.substr(4);
  return path;
}

}  // namespace zorvane::win32
