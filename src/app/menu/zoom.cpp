/*
 * Keeps the single zoom factor in ZoomState and moves it by fixed steps within the bounds, pushing
 * each new value to the main web view.
 */
#include "app/menu/zoom.h"

#include <algorithm>

#include "app/main_window.h"
#include "shell/fatal.h"

namespace zorvane_desktop_lib::menu {

double next_zoom(double factor, ZoomStep step) {
  switch (step) {
    case ZoomStep::Reset: return kZoomDefault;
    // For example, 0.55 stepped Out gives max(0.45, 0.5) = 0.5, and 2.95 stepped In gives
    // min(3.05, 3.0) = 3.0.
    case ZoomStep::Out: return std::max(factor - kZoomStep, kZoomMin);
    case ZoomStep::In: return std::min(factor + kZoomStep, kZoomMax);
  }
  // Reached only for a value outside the three enumerators; the factor is then kept as it is.
  return factor;
}

void step_zoom(zorvane::shell::App& app, ZoomStep step) {
  auto& state = app.state<ZoomState>();
  const bool ran = state.lock().with([&](double& factor) {
    factor = next_zoom(factor, step);
    if (auto window = find_main_window(app)) (void)window->set_zoom(factor);
  });
  if (!ran) zorvane::shell::fatal("zoom state poisoned");
}

}  // namespace zorvane_desktop_lib::menu
