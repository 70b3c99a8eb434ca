#pragma once
// The integration services the program registers, in the shell's terms.
// Each is set up when the application is built, in registration order.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "shell/service.h"
#include "shell/window_state.h"

namespace zorvane::shell {

// Called on the UI thread for every hand-over from a later launch.
using SecondInstanceFn =
    std::function<void(App&, std::vector<std::string> args, std::string cwd)>;

class SingleInstanceService final : public Service {
 public:
  explicit SingleInstanceService(SecondInstanceFn callback) : callback_(std::move(callback)) {}
  std::string_view name() const override { return "single-instance"; }
  const SecondInstanceFn& callback() const { return callback_; }
  // Claims the session for this launch, or hands the command line over to
  // the running copy and asks for exit code 0.
  Result<std::optional<int>> init(App& app) override;
  // From here on, hand-overs are no longer passed to the program.
  void on_exit(App& app) override;

 private:
  struct Gate {
    std::mutex mutex;
    bool open = true;
  };
  SecondInstanceFn callback_;
  std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};

// Window-state flags (kStateAll is what the program uses).
enum StateFlag : std::uint32_t {
  kStateSize = 1,
  kStatePosition = 2,
  kStateMaximized = 4,
  kStateVisible = 8,
  kStateDecorations = 16,
  kStateFullscreen = 32,
  kStateAll = 63,
};

class WindowStateService final : public Service {
 public:
  WindowStateService(std::uint32_t flags, std::string file_name)
      : flags_(flags), file_name_(std::move(file_name)) {}
  std::string_view name() const override { return "window-state"; }
  std::uint32_t flags() const { return flags_; }
  const std::string& file_name() const { return file_name_; }

  // Loads the state file into the cache.
  Result<std::optional<int>> init(App& app) override;
  // Restores the window's saved state, then tracks it.
  void on_window_created(App& app, std::string_view label) override;
  void on_window_event(App& app, std::string_view label, const WindowEvent& event) override;
  // Refreshes the records of the windows that still exist and writes the file.
  void on_exit(App& app) override;

  // A copy of the cache.
  WindowStateMap cache() const;

 private:
  void restore(App& app, std::string_view label);
  // Where the state file lives; an error when the folder cannot be resolved.
  Result<std::string> state_file(App& app) const;

  std::uint32_t flags_;
  std::string file_name_;
  mutable std::mutex cache_mutex_;
  WindowStateMap cache_;
  // Held while a saved state is applied; moves and resizes only try it and
  // skip their update while it is held (they are the restore's own).
  std::atomic<bool> restoring_{false};
  std::set<std::string, std::less<>> tracked_;
};

class DialogService final : public Service {
 public:
  std::string_view name() const override { return "dialog"; }
};

class NotificationService final : public Service {
 public:
  std::string_view name() const override { return "notification"; }
};

class ClipboardService final : public Service {
 public:
  std::string_view name() const override { return "clipboard-manager"; }
};

// Opens URLs with the system's default handler. Registered as application
// state, so that users look it up like any other state.
class Opener {
 public:
  explicit Opener(Platform& platform) : platform_(&platform) {}
  Status open_url(std::string_view url) const { return platform_->open_url(url); }

 private:
  Platform* platform_;
};

class OpenerService final : public Service {
 public:
  std::string_view name() const override { return "opener"; }
  Result<std::optional<int>> init(App& app) override;
};

class DeepLinkService final : public Service {
 public:
  explicit DeepLinkService(std::vector<std::string> schemes) : schemes_(std::move(schemes)) {}
  std::string_view name() const override { return "deep-link"; }
  const std::vector<std::string>& schemes() const { return schemes_; }

  // Records the link of the command line (exactly one argument after the
  // program path, an absolute URL of a configured scheme) and announces it.
  Result<std::optional<int>> init(App& app) override;
  // The links the process was started with, serialised; a copy.
  Result<std::vector<std::string>> current_links() const;

 private:
  std::vector<std::string> schemes_;
  mutable std::mutex links_mutex_;
  std::vector<std::string> current_;
};

class AutostartService final : public Service {
 public:
  explicit AutostartService(std::vector<std::string> args) : args_(std::move(args)) {}
  std::string_view name() const override { return "autostart"; }
  const std::vector<std::string>& args() const { return args_; }
  // Offers the page "plugin:autostart|enable", "|disable" and "|is_enabled".
  Result<std::optional<int>> init(App& app) override;

 private:
  std::vector<std::string> args_;
};

}  // namespace zorvane::shell
