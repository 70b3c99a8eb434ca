/*
 * Implements the launch-at-login rules on top of an AutostartStore. Enable writes the entry and
 * then the approval record, and disable removes only the entry. is_enabled needs a registered
 * entry plus either no record at all or a record that approves.
 */
#include "shell/autostart.h"

#include <algorithm>

namespace zorvane::shell {

std::string autostart_command_line(const AutostartStore& store,
                                   const AutostartSettings& settings) {
  // With the default quoting, path /opt/app and args {--hidden} give "/opt/app" --hidden, because
  // arguments are appended unquoted.
  std::string line = store.quote_path(settings.app_path);
  for (const auto& arg : settings.args) line += " " + arg;
  return line;
}

bool approval_record_approves(std::span<const std::uint8_t> record) {
  if (record.size() < 8) return true;
  const auto tail = record.last(8);
  return std::all_of(tail.begin(), tail.end(), [](std::uint8_t b) { return b == 0; });
}

Status autostart_enable(AutostartStore& store, const AutostartSettings& settings) {
  if (Status s = store.write_entry(settings.app_name, autostart_command_line(store, settings)); !s.ok())
    return s;
  // A failure here leaves the entry written.
  return store.write_approval(settings.app_name, kApprovedRecord);
}

Status autostart_disable(AutostartStore& store, const AutostartSettings& settings) {
  // The approval record is left as it is.
  return store.remove_entry(settings.app_name);
}

Result<bool> autostart_is_enabled(AutostartStore& store, const AutostartSettings& settings) {
  auto registered = store.entry_registered(settings.app_name);
  if (!registered.ok()) return registered.error();
  if (!registered.value()) return false;
  auto record = store.approval_record(settings.app_name);
  // A missing record counts as approved. kApprovedRecord passes because its last eight bytes are
  // zero.
  return !record || approval_record_approves(*record);
}

}  // namespace zorvane::shell
