#pragma once
// One running copy per session: a named mutex, a hidden receiving window, and
// WM_COPYDATA from a later launch to the running copy.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <windows.h>

#include "shell/result.h"

namespace zorvane::win32 {

// The tag of a hand-over in COPYDATASTRUCT::dwData.
inline constexpr ULONG_PTR kHandoverTag = 1542;

struct SingleInstanceNames {
  std::wstring mutex;         // identifier + "-sim"
  std::wstring window_class;  // identifier + "-sic"
  std::wstring window_title;  // identifier + "-siw"
};
SingleInstanceNames single_instance_names(std::string_view identifier);

// The bytes of a hand-over (up to the first NUL), on the UI thread.
using HandoverFn = std::function<void(std::string text)>;

// Answers WM_COPYDATA as the receiving window does: a foreign tag is answered
// 1 and dropped; a hand-over goes to `receive` and is answered 1.
LRESULT answer_copy_data(const COPYDATASTRUCT& data, const HandoverFn& receive);

// Sends `text` (with its terminating NUL) to the window, waiting until the
// running copy has handled it. Returns the window's answer.
LRESULT send_handover(HWND window, std::string_view text);

class SingleInstance {
 public:
  enum class Outcome {
    First,       // this copy owns the mutex and the receiving window
    HandedOver,  // another copy runs and has the hand-over: end this process
    Unguarded,   // the mutex exists but no receiving window (yet): run unguarded
  };

  // Claims the session for `identifier`, or hands `handover` to the running copy.
  static shell::Result<Outcome> claim(std::string_view identifier, std::string_view handover,
                                      HandoverFn receive, std::unique_ptr<SingleInstance>& kept);

  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;
  // Releases and closes the mutex, destroys the window and its class.
  ~SingleInstance();

  HWND window() const { return window_; }

 private:
  SingleInstance() = default;
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

  HANDLE mutex_ = nullptr;
  HWND window_ = nullptr;
  std::wstring class_name_;
  HandoverFn receive_;
};

}  // namespace zorvane::win32
