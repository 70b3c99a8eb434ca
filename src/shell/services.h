#pragma once
// The integration services the program registers, in the shell's terms.
// Each is set up when the application is built, in registration order.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/service.h"

namespace zorvane::shell {

// Called on the UI thread for every hand-over from a later launch.
using SecondInstanceFn =
    std::function<void(App&, std::vector<std::string> args, std::string cwd)>;

class SingleInstanceService final : public Service {
 public:
  explicit SingleInstanceService(SecondInstanceFn callback) : callback_(std::move(callback)) {}
  std::string_view name() const override { return "single-instance"; }
  const SecondInstanceFn& callback() const { return callback_; }

 private:
  SecondInstanceFn callback_;
};

// Window-state flags.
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

 private:
  std::uint32_t flags_;
  std::string file_name_;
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

 private:
  std::vector<std::string> schemes_;
};

class AutostartService final : public Service {
 public:
  explicit AutostartService(std::vector<std::string> args) : args_(std::move(args)) {}
  std::string_view name() const override { return "autostart"; }
  const std::vector<std::string>& args() const { return args_; }

 private:
  std::vector<std::string> args_;
};

}  // namespace zorvane::shell
