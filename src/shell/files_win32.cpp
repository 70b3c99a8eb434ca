// The Windows forms of the small-file helpers: UTF-8 paths as UTF-16, the
// replacement written beside the target and moved over it with MoveFileExW.

#include <windows.h>

#include "shell/files.h"

namespace zorvane::shell {

namespace {

// Converts in two passes, first asking for the UTF-16 length and then filling a string of that
// size; empty input returns early because a zero-length conversion reports failure.
std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// Owns one file handle and closes it on destruction. It cannot be copied, so the handle is never
// closed twice. close() leaves it invalid, so later calls and the destructor do nothing.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { close(); }
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  void close() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE h_;
};

Error last_error() { return os_error(static_cast<int>(GetLastError())); }

// Creates every folder on the way to (and including) `folder`.
Status create_folders(const std::wstring& folder) {
  // Skips a drive prefix such as "C:\" so the drive itself is not created. For "C:\a\b" the loop
  // creates "C:\a", then "C:\a\b". An empty leading piece, as before the first slash of "\a", is
  // skipped.
  std::size_t at = (folder.size() >= 3 && folder[1] == L':') ? 3 : 0;
  for (;;) {
    const std::size_t sep = folder.find_first_of(L"\\/", at);
    const std::wstring part = folder.substr(0, sep);
    if (!part.empty() && !CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
      return last_error();
    if (sep == std::wstring::npos) return ok();
    at = sep + 1;
  }
}

}  // namespace

Error os_error(int code) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // FormatMessageW allocates the text, and the plain text "os error" is used when it finds none;
  // the trailing line break and spaces the system text ends with are trimmed before narrowing to
  // UTF-8.
  std::wstring text = (n > 0 && buffer) ? std::wstring(buffer, n) : std::wstring(L"os error");
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  std::string narrow(static_cast<std::size_t>(
                         WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                             nullptr, nullptr)),
                     '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                      static_cast<int>(narrow.size()), nullptr, nullptr);
  return Error(narrow + " (os error " + std::to_string(code) + ")", code);
}

Result<std::optional<std::string>> read_file(const std::string& path) {
  Handle file(CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) {
    const DWORD code = GetLastError();
    // A missing folder on the path counts as a missing file too, so both codes give nullopt rather
    // than an error.
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return std::optional<std::string>();
    return os_error(static_cast<int>(code));
  }
  std::string bytes;
  char buffer[16384];
  for (;;) {
    DWORD got = 0;
    // On a read error the Handle destructor closes the file as the function returns.
    if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) return last_error();
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  return std::optional<std::string>(std::move(bytes));
}

Status replace_file(const std::string& path, std::string_view content) {
  const std::wstring target = widen(path);
  const std::size_t sep = target.find_last_of(L"\\/");
  if (sep != std::wstring::npos) {
    if (Status s = create_folders(target.substr(0, sep)); !s.ok()) return s;
  }
  // The temporary file sits in the target's own folder, so the final move stays on one volume.
  const std::wstring temp = target + L".tmp" + std::to_wstring(GetCurrentProcessId());
  {
    // CREATE_ALWAYS truncates a leftover file of the same name, and share mode 0 keeps other
    // openers out while it is written.
    Handle file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.ok()) return last_error();
    DWORD written = 0;
    if (!WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr) ||
        written != content.size() || !FlushFileBuffers(file.get())) {
      // The error is read before close and DeleteFileW, which can change the thread's last error.
      Error error = last_error();
      file.close();
      DeleteFileW(temp.c_str());
      return error;
    }
  }
  // This runs after the inner block has closed the temporary handle, because the file must not be
  // open when it is moved; write-through makes the call return only once the move is flushed.
  if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    Error error = last_error();
    DeleteFileW(temp.c_str());
    return error;
  }
  return ok();
}

// Not a Windows notion: the configuration folder comes from the platform
// (RoamingAppData).
Result<std::string> xdg_config_home() { return Error("not supported"); }

}  // namespace zorvane::shell
