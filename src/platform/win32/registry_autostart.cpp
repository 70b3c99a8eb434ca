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

std::wstring autostart_command_line(const std::wstring& exe_path, const std::vector<std::string>& args) {
  std::wstring line = L"\"" + exe_path + L"\"";
  for (const auto& arg : args) line += L" " + widen(arg);
  return line;
}

bool approval_allows(const std::vector<BYTE>& record) {
  if (record.size() < 8) return true;
  for (std::size_t i = record.size() - 8; i < record.size(); ++i)
    if (record[i] != 0) return false;
  return true;
}

shell::Status RegistryAutostart::enable() const {
  Key run;
  if (LSTATUS rc = run.open(keys_.root, keys_.run, KEY_SET_VALUE); rc != ERROR_SUCCESS) return os_error(rc);
  const auto bytes = static_cast<DWORD>((command_.size() + 1) * sizeof(wchar_t));
  if (LSTATUS rc = RegSetValueExW(run.get(), name_.c_str(), 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(command_.c_str()), bytes);
      rc != ERROR_SUCCESS)
    return os_error(rc);
  // The approval key is the start-up manager's: never created here.
  Key approved;
  if (approved.open(keys_.root, keys_.approved, KEY_SET_VALUE) != ERROR_SUCCESS) return shell::ok();
  if (LSTATUS rc = RegSetValueExW(approved.get(), name_.c_str(), 0, REG_BINARY, kApprovedRecord,
                                  sizeof kApprovedRecord);
      rc != ERROR_SUCCESS)
    return os_error(rc);
  return shell::ok();
}

shell::Status RegistryAutostart::disable() const {
  Key run;
  if (LSTATUS rc = run.open(keys_.root, keys_.run, KEY_SET_VALUE); rc != ERROR_SUCCESS) return os_error(rc);
  if (LSTATUS rc = RegDeleteValueW(run.get(), name_.c_str()); rc != ERROR_SUCCESS) return os_error(rc);
  return shell::ok();
}

shell::Result<bool> RegistryAutostart::is_enabled() const {
  Key run;
  if (LSTATUS rc = run.open(keys_.root, keys_.run, KEY_READ); rc != ERROR_SUCCESS) return os_error(rc);
  DWORD type = 0;
  const LSTATUS rc = RegQueryValueExW(run.get(), name_.c_str(), nullptr, &type, nullptr, nullptr);
  const bool registered =
      rc == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ);
  if (!registered) return false;

  Key approved;
  if (approved.open(keys_.root, keys_.approved, KEY_READ) != ERROR_SUCCESS) return true;
  DWORD size = 0;
  if (RegQueryValueExW(approved.get(), name_.c_str(), nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
    return true;
  std::vector<BYTE> record(size);
  if (RegQueryValueExW(approved.get(), name_.c_str(), nullptr, nullptr, record.data(), &size) !=
      ERROR_SUCCESS)
    return true;
  record.resize(size);
  return approval_allows(record);
}

}  // namespace zorvane::win32
