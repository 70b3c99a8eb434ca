/*
 * Adapts the system task-bar list object to the ProgressTarget seam and turns a status and a
 * percentage into its two calls. make_taskbar_list creates and initialises the COM object and
 * gives its one reference to a TaskbarList, which releases it when destroyed. apply_progress
 * drives any ProgressTarget, so the same sequence of calls runs against the real object or a
 * recording one.
 */
#include "platform/win32/taskbar_progress.h"

#include <shobjidl.h>

namespace zorvane::win32 {

namespace {

// Holds one COM reference; copying is deleted so the destructor is the only place it is released.
class TaskbarList final : public ProgressTarget {
 public:
  explicit TaskbarList(ITaskbarList3* list) : list_(list) {}
  TaskbarList(const TaskbarList&) = delete;
  TaskbarList& operator=(const TaskbarList&) = delete;
  ~TaskbarList() override { list_->Release(); }
  HRESULT set_state(HWND window, int flags) override {
    return list_->SetProgressState(window, static_cast<TBPFLAG>(flags));
  }
  HRESULT set_value(HWND window, ULONGLONG completed, ULONGLONG total) override {
    return list_->SetProgressValue(window, completed, total);
  }

 private:
  ITaskbarList3* list_;
};

}  // namespace

// The switch covers each enumerator; the trailing return maps any other value to no progress.
int progress_flags(shell::ProgressStatus status) {
  switch (status) {
    case shell::ProgressStatus::None:
      return TBPF_NOPROGRESS;
    case shell::ProgressStatus::Normal:
      return TBPF_NORMAL;
    case shell::ProgressStatus::Indeterminate:
      return TBPF_INDETERMINATE;
    case shell::ProgressStatus::Paused:
      return TBPF_PAUSED;
    case shell::ProgressStatus::Error:
      return TBPF_ERROR;
  }
  return TBPF_NOPROGRESS;
}

HRESULT apply_progress(ProgressTarget& target, HWND window, std::optional<shell::ProgressStatus> status,
                       std::optional<std::uint64_t> value) {
  if (status) {
    if (HRESULT hr = target.set_state(window, progress_flags(*status)); FAILED(hr)) return hr;
  }
  if (value) {
    // The total is always 100 and larger values are clamped, e.g. 250 is sent as 100 of 100.
    const ULONGLONG completed = *value > 100 ? 100 : *value;
    if (HRESULT hr = target.set_value(window, completed, 100); FAILED(hr)) return hr;
  }
  return S_OK;
}

std::unique_ptr<ProgressTarget> make_taskbar_list() {
  ITaskbarList3* list = nullptr;
  // A failed call and a null pointer both give nullptr.
  if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                              reinterpret_cast<void**>(&list))) ||
      !list)
    return nullptr;
  // HrInit must succeed before the object is used; on failure the reference is released here
  // because no TaskbarList owns it yet.
  if (FAILED(list->HrInit())) {
    list->Release();
    return nullptr;
  }
  return std::make_unique<TaskbarList>(list);
}

}  // namespace zorvane::win32
