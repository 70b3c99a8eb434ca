#pragma once
// The main web view's zoom factor, and the zoom step.

#include "shell/app.h"
#include "shell/poison_lock.h"

namespace zorvane_desktop_lib::menu {

enum class ZoomStep { In, Out, Reset };

inline constexpr double kZoomStep = 0.1;
inline constexpr double kZoomMin = 0.5;
inline constexpr double kZoomMax = 3.0;
inline constexpr double kZoomDefault = 1.0;

// Application state: the zoom factor last given to the main web view.
class ZoomState {
 public:
  explicit ZoomState(double factor = kZoomDefault)
      : factor_(std::make_shared<zorvane::shell::PoisonLock<double>>(factor)) {}
  zorvane::shell::PoisonLock<double>& lock() { return *factor_; }

 private:
  // Shared so the state stays movable into the registry.
  std::shared_ptr<zorvane::shell::PoisonLock<double>> factor_;
};

// The next factor: plain double arithmetic, clamped, no rounding.
double next_zoom(double factor, ZoomStep step);

// Changes ZoomState by one step and applies it to the main web view, with the
// lock held throughout. Fatal when ZoomState is missing or poisoned.
void step_zoom(zorvane::shell::App& app, ZoomStep step);

}  // namespace zorvane_desktop_lib::menu
