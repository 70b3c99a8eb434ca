#pragma once
// Launch at login through the per-user Run key, with the approval record that
// the system's start-up manager keeps beside it.

#include <string>
#include <vector>

#include <windows.h>

#include "shell/result.h"

namespace zorvane::win32 {

// Where the entry lives. The defaults are the system's own keys; tests point
// them elsewhere.
struct AutostartKeys {
  HKEY root = HKEY_CURRENT_USER;
  std::wstring run = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
  std::wstring approved = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
};

// The approval record written on enable: "enabled", no time stamp.
inline constexpr BYTE kApprovedRecord[12] = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// "path" in quotes, then the arguments, each after one space.
std::wstring autostart_command_line(const std::wstring& exe_path, const std::vector<std::string>& args);

// A record of fewer than 8 bytes, or whose last eight bytes are zero, approves.
bool approval_allows(const std::vector<BYTE>& record);

class RegistryAutostart {
 public:
  RegistryAutostart(std::wstring app_name, std::wstring command_line, AutostartKeys keys = {})
      : name_(std::move(app_name)), command_(std::move(command_line)), keys_(std::move(keys)) {}

  // Writes the Run value, then the approval record if its key already exists.
  shell::Status enable() const;
  // Deletes the Run value; the approval record stays.
  shell::Status disable() const;
  // Registered (a string-typed Run value) and approved.
  shell::Result<bool> is_enabled() const;

 private:
  std::wstring name_;
  std::wstring command_;
  AutostartKeys keys_;
};

}  // namespace zorvane::win32
