// win32_probe.exe: the other process of the two-process tests.
//
//   win32_probe hold-instance IDENTIFIER OUT_FILE  claims the session, writes
//       each hand-over's bytes to OUT_FILE (one per line, hex), then waits
//   win32_probe hold-hotkey                        registers Ctrl+Shift+R, then waits
//
// It signals the event "zorvane-probe-ready" once it holds what it claims and
// runs its message loop until the event "zorvane-probe-stop" is set.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/win32/hotkeys.h"
#include "platform/win32/single_instance.h"
#include "platform/win32/text.h"

namespace {

using namespace zorvane;

int wait_until_stopped() {
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, L"zorvane-probe-ready");
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, L"zorvane-probe-stop");
  SetEvent(ready);
  for (;;) {
    const DWORD woke = MsgWaitForMultipleObjects(1, &stop, FALSE, 30000, QS_ALLINPUT);
    if (woke != WAIT_OBJECT_0 + 1) break;  // stopped, timed out or failed
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  CloseHandle(stop);
  CloseHandle(ready);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv);
int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"hold-instance" && argc == 4) {
    const std::wstring out = argv[3];
    std::unique_ptr<win32::SingleInstance> kept;
    auto outcome = win32::SingleInstance::claim(
        win32::narrow(argv[2]), "",
        [out](std::string text) {
          FILE* f = _wfopen(out.c_str(), L"ab");
          if (!f) return;
          for (unsigned char c : text) std::fprintf(f, "%02x", c);
          std::fprintf(f, "\n");
          std::fclose(f);
        },
        kept);
    if (!outcome.ok() || *outcome != win32::SingleInstance::Outcome::First) return 2;
    return wait_until_stopped();
  }
  if (mode == L"hold-hotkey") {
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    win32::HotKeys hotkeys(window);
    if (hotkeys.add({shell::kControl | shell::kShift, "KeyR"})) return 3;
    return wait_until_stopped();
  }
  return 1;
}
