/*
 * Locates the per-user roaming folder and reads, creates and replaces whole files under it,
 * turning each Win32 failure into a shell error through os_error. File owns one handle and closes
 * it when it goes out of scope, so the early returns in read_file and replace_file do not leave a
 * handle open. replace_file also closes it explicitly before deleting or moving the temporary
 * file.
 */
#include "platform/win32/app_data.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/win32/text.h"

namespace zorvane::win32 {

namespace {

class File {
 public:
  explicit File(HANDLE h) : h_(h) {}
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { close(); }
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  void close() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE h_;
};

}  // namespace

shell::Result<std::wstring> roaming_app_data() {
  wchar_t* path = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &path);
  if (FAILED(hr)) {
    if (path) CoTaskMemFree(path);
    return os_error(static_cast<unsigned long>(hr));
  }
  std::wstring out(path);
  CoTaskMemFree(path);
  return out;
}

shell::Result<std::optional<std::string>> read_file(const std::wstring& path) {
  // FILE_SHARE_DELETE lets other handles delete or rename the file while it is open here.
  File file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) {
    const DWORD code = GetLastError();
    // A missing file or folder is a success holding nullopt, so callers can tell absence from a
    // read failure.
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return std::optional<std::string>();
    return os_error(code);
  }
  std::string bytes;
  char buffer[16384];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) return os_error(GetLastError());
    // ReadFile reports zero bytes only at end of file; until then the loop appends 16 KiB at a
    // time.
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  return std::optional<std::string>(std::move(bytes));
}

shell::Status create_folders(const std::wstring& folder) {
  std::size_t at = 0;
  // Skip the drive ("C:\") or the server and share of a UNC path.
  if (folder.size() >= 3 && folder[1] == L':') at = 3;
  for (;;) {
    const std::size_t sep = folder.find_first_of(L"\\/", at);
    const std::wstring part = folder.substr(0, sep);
    if (!part.empty() && !CreateDirectoryW(part.c_str(), nullptr)) {
      const DWORD code = GetLastError();
      if (code != ERROR_ALREADY_EXISTS) return os_error(code);
    }
    if (sep == std::wstring::npos) return shell::ok();
    at = sep + 1;
  }
}

shell::Status replace_file(const std::wstring& path, const std::string& bytes) {
  // The temporary name carries the process id, e.g. "x.json.tmp4120", so two processes writing the
  // same path use different temporary files.
  const std::wstring temp = path + L".tmp" + std::to_wstring(GetCurrentProcessId());
  {
    // The inner scope closes the handle before MoveFileExW, which cannot move a file still held
    // open with no sharing.
    File file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                          nullptr));
    if (!file.ok()) return os_error(GetLastError());
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size() || !FlushFileBuffers(file.get())) {
      const DWORD code = GetLastError();
      file.close();
      DeleteFileW(temp.c_str());
      return os_error(code);
    }
  }
  if (!MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD code = GetLastError();
    DeleteFileW(temp.c_str());
    return os_error(code);
  }
  return shell::ok();
}

}  // namespace zorvane::win32
