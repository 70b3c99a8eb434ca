#pragma once
// A handle to a window by label. The program keeps no window objects: it looks
// windows up by label each time, and every call goes to the platform.

#include <string>

#include "shell/platform.h"

namespace zorvane::shell {

class Window {
 public:
  Window(Platform& platform, std::string label) : platform_(&platform), label_(std::move(label)) {}
  const std::string& label() const { return label_; }

  Status show() { return platform_->show(label_); }
  Status hide() { return platform_->hide(label_); }
  Status unminimize() { return platform_->unminimize(label_); }
  Status set_focus() { return platform_->set_focus(label_); }
  Result<bool> is_minimized() { return platform_->is_minimized(label_); }
  Result<bool> is_fullscreen() { return platform_->is_fullscreen(label_); }
  Status set_fullscreen(bool on) { return platform_->set_fullscreen(label_, on); }
  Status set_always_on_top(bool on) { return platform_->set_always_on_top(label_, on); }
  Status set_progress(std::optional<ProgressStatus> status, std::optional<std::uint64_t> value) {
    return platform_->set_progress(label_, status, value);
  }
  // The window's web view carries the same label.
  Status eval(std::string_view script) { return platform_->eval_script(label_, script); }
  Status set_zoom(double factor) { return platform_->set_zoom(label_, factor); }

 private:
  Platform* platform_;
  std::string label_;
};

}  // namespace zorvane::shell
