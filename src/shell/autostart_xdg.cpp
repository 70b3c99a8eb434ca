/*
 * Stores launch-at-login as a .desktop file under <config home>/autostart, named after the
 * application. Writes build the whole file from the name and the Exec line and replace it. Reads
 * parse only the [Desktop Entry] group: an Exec key makes the entry registered, and Hidden=true or
 * X-GNOME-Autostart-enabled=false turns it into the switched-off record. Approval writes do
 * nothing, since a written entry carries no off switch.
 */
#include "shell/autostart_xdg.h"

#include <unistd.h>

#include <cerrno>
#include <map>

#include "shell/files.h"

namespace zorvane::shell {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // Trailing carriage returns are trimmed too, so files with CRLF line ends parse the same.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// The keys of the [Desktop Entry] group.
std::map<std::string, std::string, std::less<>> desktop_entry_keys(std::string_view text) {
  std::map<std::string, std::string, std::less<>> keys;
  bool in_group = false;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // Any other group header ends the group, and a later [Desktop Entry] header starts it again.
      in_group = line == "[Desktop Entry]";
      continue;
    }
    if (!in_group) continue;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    // Lines without = have already been skipped, and for a repeated key the first value is kept.
    keys.try_emplace(std::string(trim(line.substr(0, eq))), std::string(trim(line.substr(eq + 1))));
  }
  return keys;
}

}  // namespace

std::string XdgAutostartStore::quote_path(std::string_view path) const {
  // Inside double quotes, ", `, $ and \ take a backslash; the value's string
  // escapes then double every backslash. "%" is doubled so that it is not a
  // field code, and line breaks use the string escapes.
  std::string quoted = "\"";
  for (char c : path) {
    switch (c) {
      // For the path /a"b% the result is "/a\\"b%%": the added backslash is itself written twice,
      // as the string escape requires.
      case '"': case '`': case '$': quoted += "\\\\"; quoted += c; break;
      case '\\': quoted += "\\\\\\\\"; break;
      case '%': quoted += "%%"; break;
      case '\n': quoted += "\\n"; break;
      case '\r': quoted += "\\r"; break;
      default: quoted += c;
    }
  }
  return quoted + "\"";
}

std::string autostart_entry_text(std::string_view name, std::string_view exec) {
  std::string text = "[Desktop Entry]\n";
  text += "Type=Application\n";
  text += "Version=1.0\n";
  text += "Name=" + std::string(name) + "\n";
  text += "Comment=" + std::string(name) + " startup script\n";
  text += "Exec=" + std::string(exec) + "\n";
  text += "StartupNotify=false\n";
  text += "Terminal=false\n";
  return text;
}

Result<std::string> XdgAutostartStore::entry_path(std::string_view name) const {
  // Without a config home, write_entry, remove_entry and entry_registered fail with this ENOENT
  // error, while approval_record answers nullopt.
  if (!config_home_) return os_error(ENOENT);
  return *config_home_ + "/autostart/" + std::string(name) + ".desktop";
}

Status XdgAutostartStore::write_entry(std::string_view name, std::string_view command_line) {
  auto path = entry_path(name);
  if (!path.ok()) return path.error();
  return replace_file(path.value(), autostart_entry_text(name, command_line));
}

Status XdgAutostartStore::write_approval(std::string_view, std::span<const std::uint8_t>) {
  // A freshly written entry is switched on; there is no separate record.
  return ok();
}

Status XdgAutostartStore::remove_entry(std::string_view name) {
  auto path = entry_path(name);
  if (!path.ok()) return path.error();
  // A missing file fails here with the unlink error, as the base class requires of remove_entry.
  if (::unlink(path.value().c_str()) != 0) return os_error(errno);
  return ok();
}

Result<bool> XdgAutostartStore::entry_registered(std::string_view name) {
  auto path = entry_path(name);
  if (!path.ok()) return path.error();
  auto text = read_file(path.value());
  // Unreadable or missing files count as unregistered rather than as errors.
  if (!text.ok() || !text.value()) return false;
  return desktop_entry_keys(*text.value()).contains("Exec");
}

std::optional<std::vector<std::uint8_t>> XdgAutostartStore::approval_record(
    std::string_view name) {
  auto path = entry_path(name);
  if (!path.ok()) return std::nullopt;
  auto text = read_file(path.value());
  if (!text.ok() || !text.value()) return std::nullopt;
  const auto keys = desktop_entry_keys(*text.value());
  const auto hidden = keys.find("Hidden");
  const auto enabled = keys.find("X-GNOME-Autostart-enabled");
  // Values are compared exactly, so Hidden=True does not switch the entry off.
  if ((hidden != keys.end() && hidden->second == "true") ||
      (enabled != keys.end() && enabled->second == "false"))
    return std::vector<std::uint8_t>(std::begin(kSwitchedOffRecord), std::end(kSwitchedOffRecord));
  return std::nullopt;
}

}  // namespace zorvane::shell
