/*
 * Stores the launch-at-login entry as registry values under keys_: the command line goes in the
 * Run key and an opaque byte record goes in the approval key. Each method opens its key fresh
 * through Key, which closes it on return, so no handle outlives a call.
 */
#include "platform/win32/registry_autostart.h"

#include "platform/win32/text.h"

namespace zorvane::win32 {

namespace {

class Key {
 public:
  Key() = default;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key() {
    if (h_) RegCloseKey(h_);
  }
  LSTATUS open(HKEY root, const std::wstring& path, REGSAM access) {
    return RegOpenKeyExW(root, path.c_str(), 0, access, &h_);
  }
  HKEY get() const { return h_; }

 private:
  HKEY h_ = nullptr;
};

}  // namespace

shell::Status RegistryAutostartStore::write_entry(std::string_view name, std::string_view command_line) {
  Key run;
  if (LSTATUS rc = run.open(keys_.root, keys_.run, KEY_SET_VALUE); rc != ERROR_SUCCESS) return os_error(rc);
  const std::wstring data = widen(command_line);
  // The size counts the terminating NUL: a 10-character command line is 22 bytes.
  const auto bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
  if (LSTATUS rc = RegSetValueExW(run.get(), widen(name).c_str(), 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(data.c_str()), bytes);
      rc != ERROR_SUCCESS)
    return os_error(rc);
  return shell::ok();
}

shell::Status RegistryAutostartStore::write_approval(std::string_view name, std::span<const std::uint8_t> record) {
  Key approved;
  // If the approval key is missing or cannot be opened, this returns success with nothing written.
  if (approved.open(keys_.root, keys_.approved, KEY_SET_VALUE) != ERROR_SUCCESS) return shell::ok();
  if (LSTATUS rc = RegSetValueExW(approved.get(), widen(name).c_str(), 0, REG_BINARY, record.data(),
                                  static_cast<DWORD>(record.size()));
      rc != ERROR_SUCCESS)
    return os_error(rc);
  return shell::ok();
}

shell::Status RegistryAutostartStore::remove_entry(std::string_view name) {
  Key run;
  if (LSTATUS rc = run.open(keys_.root, keys_.run, KEY_SET_VALUE); rc != ERROR_SUCCESS) return os_error(rc);
  // A value that does not exist is reported as an error, not ignored.
  if (LSTATUS rc = RegDeleteValueW(run.get(), widen(name).c_str()); rc != ERROR_SUCCESS) return os_error(rc);
  return shell::ok();
}

shell::Result<bool> RegistryAutostartStore::entry_registered(std::string_view name) {
  Key run;
  if (LSTATUS rc = run.open(keys_.root, keys_.run, KEY_READ); rc != ERROR_SUCCESS) return os_error(rc);
  DWORD type = 0;
  const LSTATUS rc = RegQueryValueExW(run.get(), widen(name).c_str(), nullptr, &type, nullptr, nullptr);
  // A missing value, or one of a non-string type, is false; only a failure to open the Run key is
  // an error.
  return rc == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ);
}

std::optional<std::vector<std::uint8_t>> RegistryAutostartStore::approval_record(std::string_view name) {
  Key approved;
  // Every failure, from opening the key onward, reads as no record at all.
  if (approved.open(keys_.root, keys_.approved, KEY_READ) != ERROR_SUCCESS) return std::nullopt;
  const std::wstring value = widen(name);
  DWORD size = 0;
  // The first query only asks for the size; the second fills a buffer of that size.
  if (RegQueryValueExW(approved.get(), value.c_str(), nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
    return std::nullopt;
  std::vector<std::uint8_t> record(size);
  if (RegQueryValueExW(approved.get(), value.c_str(), nullptr, nullptr, record.data(), &size) != ERROR_SUCCESS)
    return std::nullopt;
  // Trims the buffer to the size the second query actually wrote.
  record.resize(size);
  return record;
}

}  // namespace zorvane::win32
