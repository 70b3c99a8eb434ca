#pragma once
// Task-bar progress on Linux: the launcher-entry signal that docks and task
// bars listen for (com.canonical.Unity.LauncherEntry.Update), sent for the
// application's desktop file. Nobody answers it; a desktop without such a
// listener simply shows nothing.

#include <gio/gio.h>

#include <cstdint>
#include <optional>
#include <string>

#include "shell/platform.h"

namespace zorvane::gtk {

class LauncherProgress {
 public:
  // desktop_id: the desktop file's id, e.g. "app.zorvane.desktop.desktop".
  explicit LauncherProgress(std::string desktop_id);
  ~LauncherProgress();
  LauncherProgress(const LauncherProgress&) = delete;
  LauncherProgress& operator=(const LauncherProgress&) = delete;

  // Status none hides the bar; any other status shows it, at value/100 when
  // a value is given (values above 100 count as 100).
  shell::Status set(std::optional<shell::ProgressStatus> status,
                    std::optional<std::uint64_t> value);

  // "application://<desktop id>", the entry the signal names.
  const std::string& app_uri() const { return app_uri_; }

 private:
  std::string app_uri_;
  std::string object_path_;
  GDBusConnection* bus_ = nullptr;
};

}  // namespace zorvane::gtk
