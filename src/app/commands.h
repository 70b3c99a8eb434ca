#pragma once
// The program's own page commands: export progress on the task-bar button and
// sleep prevention while an export runs.

#include <cstdint>

#include "shell/app.h"

namespace zorvane_desktop_lib {

using zorvane::shell::App;
using zorvane::shell::Json;
using zorvane::shell::Payload;
using zorvane::shell::Result;

inline constexpr std::uint32_t kEsContinuous = 0x80000000u;
inline constexpr std::uint32_t kEsSystemRequired = 0x00000001u;
inline constexpr std::uint32_t kEsDisplayRequired = 0x00000002u;

// clamp(progress, 0, 1) * 100, rounded half away from zero; NaN gives 0.
std::uint64_t progress_percent(double progress);

Result<Json> set_export_progress(App& app, const Payload& args);
Result<Json> clear_export_progress(App& app, const Payload& args);
Result<Json> prevent_sleep(App& app, const Payload& args);
Result<Json> allow_sleep(App& app, const Payload& args);

// The command table with the four commands.
zorvane::shell::CommandTable command_table();

}  // namespace zorvane_desktop_lib
