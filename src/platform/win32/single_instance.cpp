/*
 * Keeps one running copy per identifier. The first process holds a named mutex and a hidden
 * window; later processes find that window and pass it text through WM_COPYDATA. claim creates
 * both, and window_proc reaches the owning SingleInstance through GWLP_USERDATA and hands each
 * message to answer_copy_data, which calls the receiver. The destructor undoes what claim set up.
 */
#include "platform/win32/single_instance.h"

#include <cstring>

#include "platform/win32/text.h"

namespace zorvane::win32 {

SingleInstanceNames single_instance_names(std::string_view identifier) {
  const std::wstring id = widen(identifier);
  // The mutex, window class and window title all derive from the identifier, e.g. "app" gives
  // "app-sim", "app-sic" and "app-siw".
  return {id + L"-sim", id + L"-sic", id + L"-siw"};
}

LRESULT answer_copy_data(const COPYDATASTRUCT& data, const HandoverFn& receive) {
  if (data.dwData != kHandoverTag) return 1;
  const auto* bytes = static_cast<const char*>(data.lpData);
  std::size_t n = bytes ? data.cbData : 0;
  // The text ends at the first NUL or at cbData, whichever comes first: the 4 bytes "ab\0c" give
  // "ab", and null data gives an empty string.
  if (const void* nul = n ? std::memchr(bytes, '\0', n) : nullptr) n = static_cast<const char*>(nul) - bytes;
  if (receive) receive(std::string(bytes ? bytes : "", n));
  return 1;
}

LRESULT send_handover(HWND window, std::string_view text) {
  // The copy provides a NUL-terminated buffer, and SendMessageW waits for the receiver, so the
  // buffer outlives its use.
  std::string bytes(text);
  COPYDATASTRUCT data{};
  data.dwData = kHandoverTag;
  data.cbData = static_cast<DWORD>(bytes.size() + 1);  // with the terminating NUL
  data.lpData = bytes.data();
  return SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

shell::Result<SingleInstance::Outcome> SingleInstance::claim(std::string_view identifier,
                                                             std::string_view handover, HandoverFn receive,
                                                             std::unique_ptr<SingleInstance>& kept) {
  const SingleInstanceNames names = single_instance_names(identifier);
  HANDLE mutex = CreateMutexW(nullptr, TRUE, names.mutex.c_str());
  const DWORD created = GetLastError();
  if (!mutex) return os_error(created);
  // Another process created the mutex first; if its window cannot be found, this run continues
  // unguarded.
  if (created == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    HWND running = FindWindowW(names.window_class.c_str(), names.window_title.c_str());
    if (!running) return Outcome::Unguarded;
    send_handover(running, handover);
    return Outcome::HandedOver;
  }

  std::unique_ptr<SingleInstance> self(new SingleInstance());
  self->mutex_ = mutex;
  self->class_name_ = names.window_class;
  self->receive_ = std::move(receive);
  HINSTANCE module = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = window_proc;
  wc.hInstance = module;
  wc.lpszClassName = names.window_class.c_str();
  if (!RegisterClassExW(&wc)) return os_error(GetLastError());
  // A zero-size, transparent, non-activating tool window that exists to be found by FindWindowW
  // and to receive WM_COPYDATA.
  self->window_ = CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE,
                                  names.window_class.c_str(), names.window_title.c_str(), WS_POPUP | WS_VISIBLE,
                                  0, 0, 0, 0, nullptr, nullptr, module, self.get());
  if (!self->window_) return os_error(GetLastError());
  // kept is set only on success; any earlier return destroys self, which releases and closes the
  // mutex.
  kept = std::move(self);
  return Outcome::First;
}

SingleInstance::~SingleInstance() {
  // The window is destroyed before its class, since a class cannot be unregistered while a window
  // uses it.
  if (window_) DestroyWindow(window_);
  if (!class_name_.empty()) UnregisterClassW(class_name_.c_str(), GetModuleHandleW(nullptr));
  if (mutex_) {
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
  }
}

LRESULT CALLBACK SingleInstance::window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_CREATE: {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      return 0;
    }
    case WM_COPYDATA: {
      auto* self = reinterpret_cast<SingleInstance*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
      static const HandoverFn none;
      return answer_copy_data(*reinterpret_cast<const COPYDATASTRUCT*>(lparam), self ? self->receive_ : none);
    }
    case WM_DESTROY:
      // Clearing the pointer makes any later WM_COPYDATA use the empty handler.
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
}

}  // namespace zorvane::win32
