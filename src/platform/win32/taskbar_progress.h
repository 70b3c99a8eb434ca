#pragma once
// Task-bar button progress through ITaskbarList3, behind a small seam so the
// order and values of the calls can be checked (some systems stub the object).

#include <cstdint>
#include <memory>
#include <optional>

#include <windows.h>

#include "shell/platform.h"

namespace zorvane::win32 {

// The two ITaskbarList3 calls the program makes.
class ProgressTarget {
 public:
  virtual ~ProgressTarget() = default;
  virtual HRESULT set_state(HWND window, int tbpf_flags) = 0;
  virtual HRESULT set_value(HWND window, ULONGLONG completed, ULONGLONG total) = 0;
};

// TBPF_* for a status.
int progress_flags(shell::ProgressStatus status);

// The state first (when given), then the value out of 100, clamped to 100
// (when given). Stops at the first failing call.
HRESULT apply_progress(ProgressTarget& target, HWND window, std::optional<shell::ProgressStatus> status,
                       std::optional<std::uint64_t> value);

// The system's task-bar list object; nullptr when it cannot be created.
// COM must be initialised on the calling thread.
std::unique_ptr<ProgressTarget> make_taskbar_list();

}  // namespace zorvane::win32
