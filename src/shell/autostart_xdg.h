#pragma once
// Launch at login on Linux desktops: an autostart entry,
// <config home>/autostart/<name>.desktop. Desktop settings switch an entry
// off with Hidden=true or X-GNOME-Autostart-enabled=false; such an entry
// reads as one whose approval record says "off".

#include <optional>
#include <string>

#include "shell/autostart.h"

namespace zorvane::shell {

class XdgAutostartStore final : public AutostartStore {
 public:
  // nullopt: the configuration folder could not be resolved; every
  // operation then fails.
  explicit XdgAutostartStore(std::optional<std::string> config_home)
      : config_home_(std::move(config_home)) {}

  // Quoted for an Exec line: the quoting rule, then the string escapes.
  std::string quote_path(std::string_view path) const override;
  Status write_entry(std::string_view name, std::string_view command_line) override;
  Status write_approval(std::string_view name, std::span<const std::uint8_t> record) override;
  Status remove_entry(std::string_view name) override;
  Result<bool> entry_registered(std::string_view name) override;
  std::optional<std::vector<std::uint8_t>> approval_record(std::string_view name) override;

  // The record a switched-off entry reads as (its last eight bytes non-zero).
  static constexpr std::uint8_t kSwitchedOffRecord[12] = {3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};

 private:
  Result<std::string> entry_path(std::string_view name) const;

  std::optional<std::string> config_home_;
};

// The entry's content for a name and a command line.
std::string autostart_entry_text(std::string_view name, std::string_view exec);

}  // namespace zorvane::shell
