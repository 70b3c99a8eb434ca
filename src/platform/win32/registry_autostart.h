#pragma once
// Launch at login on Windows: the per-user Run key and the approval record
// that the system's start-up manager keeps beside it. The rules (command line,
// when to write the record, what counts as approved) are the core's.

#include <string>

#include <windows.h>

#include "shell/autostart.h"

namespace zorvane::win32 {

// Where the entry lives. The defaults are the system's own keys; tests point
// them elsewhere.
struct AutostartKeys {
  HKEY root = HKEY_CURRENT_USER;
  std::wstring run = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
  std::wstring approved = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
};

class RegistryAutostartStore final : public shell::AutostartStore {
 public:
  explicit RegistryAutostartStore(AutostartKeys keys = {}) : keys_(std::move(keys)) {}

  // REG_SZ under the name in the Run key.
  shell::Status write_entry(std::string_view name, std::string_view command_line) override;
  // REG_BINARY in the approval key, only when that key exists (it is never created).
  shell::Status write_approval(std::string_view name, std::span<const std::uint8_t> record) override;
  shell::Status remove_entry(std::string_view name) override;
  // A value of a string type (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ).
  shell::Result<bool> entry_registered(std::string_view name) override;
  std::optional<std::vector<std::uint8_t>> approval_record(std::string_view name) override;

 private:
  AutostartKeys keys_;
};

}  // namespace zorvane::win32
