#pragma once
// Launch at login: the rules over a small store that each system implements
// (the Run key and its approval record on Windows, an autostart entry on
// Linux desktops).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"

namespace zorvane::shell {

// Where the login entry lives. Errors carry the system's text in the form
// "<text> (os error <code>)".
class AutostartStore {
 public:
  virtual ~AutostartStore() = default;
  // The executable's path as the command line quotes it.
  virtual std::string quote_path(std::string_view path) const {
    return "\"" + std::string(path) + "\"";
  }
  // Writes the entry under the application's name with the command line.
  virtual Status write_entry(std::string_view name, std::string_view command_line) = 0;
  // Writes the approval record, where the system keeps one; where it has no
  // place for it, nothing is written and the answer is success.
  virtual Status write_approval(std::string_view name, std::span<const std::uint8_t> record) = 0;
  // Removes the entry; an error when it does not exist.
  virtual Status remove_entry(std::string_view name) = 0;
  // Whether an entry of a usable kind exists. An error only when the store
  // itself cannot be opened; a missing or unreadable entry is false.
  virtual Result<bool> entry_registered(std::string_view name) = 0;
  // The raw approval record; nullopt when there is none to read.
  virtual std::optional<std::vector<std::uint8_t>> approval_record(std::string_view name) = 0;
};

struct AutostartSettings {
  std::string app_name;  // the product name
  std::string app_path;  // the running executable
  std::vector<std::string> args;
};

// What enable writes as the approval record: 02 00 00 00 and eight zero bytes.
inline constexpr std::uint8_t kApprovedRecord[12] = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// The path in double quotes (as the store quotes it), then the arguments,
// each after one space.
std::string autostart_command_line(const AutostartStore& store, const AutostartSettings& settings);
// A record shorter than 8 bytes is approved; otherwise its last eight bytes must be zero.
bool approval_record_approves(std::span<const std::uint8_t> record);

Status autostart_enable(AutostartStore& store, const AutostartSettings& settings);
Status autostart_disable(AutostartStore& store, const AutostartSettings& settings);
Result<bool> autostart_is_enabled(AutostartStore& store, const AutostartSettings& settings);

}  // namespace zorvane::shell
