// zorvane_desktop.exe: the Windows program. It runs the application over the
// Win32 front end; the web engine is created through the factory below. The
// two GPU exports come from src/main/gpu_exports.cpp, linked in beside it.

#include <windows.h>
#include <objbase.h>

#include "app/run.h"
#include "platform/win32/win32_platform.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // The task-bar list and the web engine are COM objects of this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  int status = 0;
  {
    zorvane::win32::Win32Platform platform(zorvane::win32::stand_in_factory());
    status = zorvane_desktop_lib::run(platform);
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return status;
}
