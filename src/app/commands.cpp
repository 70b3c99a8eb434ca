/*
 * Implements the four page commands and registers them by name in a command table. Each command
 * takes the app and the call's payload and answers with a JSON null. The progress commands act
 * only when a main window is found and succeed without effect otherwise. Setting progress reads a
 * "progress" number and turns it into a whole percentage. The sleep commands pass execution-state
 * flags to the platform and ignore its result.
 */
#include "app/commands.h"

#include <cmath>

#include "app/main_window.h"

namespace zorvane_desktop_lib {

using zorvane::shell::ProgressStatus;

// Worked: 0.125 gives 12.5, then 13; 1.7 is clamped to 1 and gives 100; NaN passes both clamps
// unchanged and reaches the zero case.
std::uint64_t progress_percent(double progress) {
  if (progress < 0.0) progress = 0.0;
  if (progress > 1.0) progress = 1.0;
  const double percent = std::round(progress * 100.0);  // halves away from zero
  if (!(percent > 0.0)) return 0;                       // negative or NaN
  return static_cast<std::uint64_t>(percent);
}

Result<Json> set_export_progress(App& app, const Payload& args) {
  auto progress = zorvane::shell::arg_f64(args, "set_export_progress", "progress");
  // A missing or non-number progress becomes the command's error before any window is touched.
  if (!progress.ok()) return progress.error();
  if (auto window = find_main_window(app))
    (void)window->set_progress(ProgressStatus::Normal, progress_percent(progress.value()));
  return Json(nullptr);
}

Result<Json> clear_export_progress(App& app, const Payload&) {
  if (auto window = find_main_window(app)) (void)window->set_progress(ProgressStatus::None, {});
  return Json(nullptr);
}

Result<Json> prevent_sleep(App& app, const Payload&) {
  (void)app.platform().set_execution_state(kEsContinuous | kEsSystemRequired | kEsDisplayRequired);
  return Json(nullptr);
}

// The continuous flag alone drops the system and display requirements that prevent_sleep set.
Result<Json> allow_sleep(App& app, const Payload&) {
  (void)app.platform().set_execution_state(kEsContinuous);
  return Json(nullptr);
}

zorvane::shell::CommandTable command_table() {
  zorvane::shell::CommandTable table;
  // These names are the command strings page calls must use.
  table.add("set_export_progress", set_export_progress)
      .add("clear_export_progress", clear_export_progress)
      .add("prevent_sleep", prevent_sleep)
      .add("allow_sleep", allow_sleep);
  return table;
}

}  // namespace zorvane_desktop_lib
