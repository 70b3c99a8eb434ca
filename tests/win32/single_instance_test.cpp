/*
 * Tests the single-instance guard: the names it derives from an identifier, the tagged WM_COPYDATA
 * it sends and how it answers one, and a later launch handing its text to a running copy in
 * another process. The two-process tests start win32_probe.exe from this binary's folder through
 * Probe, which shares the named ready and stop events with it. A test must wait for ready before
 * probing what the other process holds, then stop the probe and check its exit code. The probe
 * writes each hand-over to a file as a hex line, and read_all and hex turn the expected text into
 * the same form. The hot-key test uses the same probe to hold a shortcut this process then asks
 * for.
 */
#include "platform/win32/single_instance.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/hotkeys.h"
#include "platform/win32/text.h"

namespace zorvane::win32 {
namespace {

TEST(SingleInstance, NamesComeFromTheIdentifier) {
  const SingleInstanceNames names = single_instance_names("app.zorvane.desktop");
  EXPECT_EQ(names.mutex, L"app.zorvane.desktop-sim");
  EXPECT_EQ(names.window_class, L"app.zorvane.desktop-sic");
  EXPECT_EQ(names.window_title, L"app.zorvane.desktop-siw");
}

// The raw message a window received.
struct Captured {
  ULONG_PTR tag = 0;
  std::string bytes;
};
// Global because a window procedure gets no pointer back to the test; each WM_COPYDATA overwrites
// it.
Captured g_captured;

LRESULT CALLBACK capture_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    g_captured.tag = data->dwData;
    // Copies exactly cbData bytes, so a NUL sent with the text stays visible to the test.
    g_captured.bytes.assign(static_cast<const char*>(data->lpData), data->cbData);
    // A distinctive answer, so the test can check that send_handover returns what the window
    // replied.
    return 42;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

TEST(SingleInstance, HandOverIsTaggedUtf8WithItsNul) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = capture_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"zorvane-test-capture";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance,
                                nullptr);
  ASSERT_NE(window, nullptr);
  const std::string text = "C:\\w|C:\\z.exe|zorvane://p/caf\xC3\xA9";
  EXPECT_EQ(send_handover(window, text), 42);
  // The same tag that answer_copy_data accepts in the cases below.
  EXPECT_EQ(g_captured.tag, static_cast<ULONG_PTR>(1542));
  // The UTF-8 bytes are sent with their terminating NUL.
  EXPECT_EQ(g_captured.bytes, text + std::string(1, '\0'));
  DestroyWindow(window);
}

TEST(SingleInstance, ReceivingWindowAnswersEveryCopyData) {
  struct Case {
    ULONG_PTR tag;
    std::string bytes;  // as sent, cbData = its size
    std::vector<std::string> received;
  };
  const Case cases[] = {
      {1542, std::string("a|b\0", 4), {"a|b"}},
      {1542, std::string("a|b"), {"a|b"}},                   // no NUL: the whole data
      {1542, std::string("a\0junk", 6), {"a"}},              // stops at the first NUL
      {1542, std::string(), {""}},                           // empty
      {7, std::string("a|b\0", 4), {}},                      // foreign tag: dropped
  };
  for (const auto& c : cases) {
    std::vector<std::string> received;
    std::string bytes = c.bytes;
    // An empty text is sent as a null pointer with size 0.
    COPYDATASTRUCT data{c.tag, static_cast<DWORD>(bytes.size()), bytes.empty() ? nullptr : bytes.data()};
    // Every message is answered 1, whether it is taken or dropped; the callback runs only for the
    // hand-over tag.
    EXPECT_EQ(answer_copy_data(data, [&](std::string t) { received.push_back(std::move(t)); }), 1);
    EXPECT_EQ(received, c.received);
  }
}

// --- Two processes ---

std::wstring probe_path() {
  auto self = executable_path();
  std::wstring dir = self.ok() ? *self : L"";
  // If the path has no backslash, npos + 1 wraps to 0 and the probe is named without a folder.
  dir.resize(dir.find_last_of(L'\\') + 1);
  return dir + L"win32_probe.exe";
}

// Runs the probe until the test ends; it signals once it holds what it claims.
class Probe {
 public:
  // The events are manual-reset and stay set once signalled. Creating and resetting them before
  // the process starts means a signal left from an earlier probe cannot satisfy wait_ready, and
  // the new probe does not find stop already set.
  explicit Probe(const std::wstring& args) {
    ready_ = CreateEventW(nullptr, TRUE, FALSE, L"zorvane-probe-ready");
    stop_ = CreateEventW(nullptr, TRUE, FALSE, L"zorvane-probe-stop");
    ResetEvent(ready_);
    ResetEvent(stop_);
    std::wstring line = L"\"" + probe_path() + L"\" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    // The command-line buffer must be writable, hence line.data(); no handles are inherited.
    started_ = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_);
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;
  // False when the process did not start or did not signal within 20 seconds.
  bool wait_ready() const { return started_ && WaitForSingleObject(ready_, 20000) == WAIT_OBJECT_0; }
  DWORD stop() {
    SetEvent(stop_);
    // Returned when the process never started. If the probe is still running after the wait,
    // GetExitCodeProcess reports STILL_ACTIVE, and a check for 0 fails.
    DWORD code = 999;
    if (started_) {
      WaitForSingleObject(pi_.hProcess, 20000);
      GetExitCodeProcess(pi_.hProcess, &code);
    }
    return code;
  }
  ~Probe() {
    if (started_) {
      SetEvent(stop_);
      // The destructor also runs after a failed assertion, so it stops the probe and kills it
      // after 5 seconds. No process is left holding the mutex or the hot key.
      if (WaitForSingleObject(pi_.hProcess, 5000) != WAIT_OBJECT_0) TerminateProcess(pi_.hProcess, 1);
      CloseHandle(pi_.hProcess);
      CloseHandle(pi_.hThread);
    }
    CloseHandle(ready_);
    CloseHandle(stop_);
  }

 private:
  HANDLE ready_ = nullptr, stop_ = nullptr;
  PROCESS_INFORMATION pi_{};
  bool started_ = false;
};

std::string read_all(const std::wstring& path) {
  std::string out;
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  std::fclose(f);
  return out;
}

// Two lowercase hex digits per byte, as the probe writes them, so the results compare as plain
// strings.
std::string hex(std::string_view bytes) {
  std::string out;
  char two[3];
  for (unsigned char c : bytes) {
    std::snprintf(two, sizeof two, "%02x", c);
    out += two;
  }
  return out;
}

TEST(SingleInstanceProcesses, LaterLaunchHandsOverToTheRunningCopy) {
  // The process id keeps the identifier, and with it the mutex and window names, apart from other
  // runs.
  const std::string id = "app.zorvane.test-" + std::to_string(GetCurrentProcessId());
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring out = std::wstring(temp) + L"zorvane-handover-" + std::to_wstring(GetCurrentProcessId());
  DeleteFileW(out.c_str());

  Probe probe(L"hold-instance " + widen(id) + L" \"" + out + L"\"");
  ASSERT_TRUE(probe.wait_ready());

  // The mutex is taken: a second creator is told it already exists.
  HANDLE mutex = CreateMutexW(nullptr, TRUE, single_instance_names(id).mutex.c_str());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(mutex);

  // The receiving window: found by class and title, 0 x 0 at 0,0, with its styles.
  const SingleInstanceNames names = single_instance_names(id);
  HWND running = FindWindowW(names.window_class.c_str(), names.window_title.c_str());
  ASSERT_NE(running, nullptr);
  RECT rect{};
  GetWindowRect(running, &rect);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, 0);
  EXPECT_EQ(rect.bottom, 0);
  const auto ex = static_cast<DWORD>(GetWindowLongPtrW(running, GWL_EXSTYLE));
  // Only these bits are required; others may also be set.
  const DWORD wanted_ex = WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
  EXPECT_EQ(ex & wanted_ex, wanted_ex);
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(running, GWL_STYLE));
  EXPECT_EQ(style & (WS_POPUP | WS_VISIBLE), static_cast<DWORD>(WS_POPUP | WS_VISIBLE));

  // A foreign message is answered 1 and not taken as a hand-over.
  std::string foreign = "x";
  // cbData 2 covers the x and its NUL.
  COPYDATASTRUCT data{7, 2, foreign.data()};
  EXPECT_EQ(SendMessageW(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 1);

  // The later launch: its text, byte for byte, non-ASCII included.
  const std::string text = "C:\\users\\me|C:\\Zorvane\\zorvane_desktop.exe|zorvane://p/studio|\xC3\xA9\xE2\x82\xAC";
  std::unique_ptr<SingleInstance> kept;
  // The later launch receives nothing, so it passes no callback; kept stays empty because it holds
  // no guard.
  auto outcome = SingleInstance::claim(id, text, nullptr, kept);
  ASSERT_TRUE(outcome.ok()) << outcome.error().message;
  EXPECT_EQ(*outcome, SingleInstance::Outcome::HandedOver);
  EXPECT_EQ(kept, nullptr);

  // The probe returns 0 only from its wait, which it reaches only after claiming the session as
  // First.
  EXPECT_EQ(probe.stop(), 0u);
  EXPECT_EQ(read_all(out), hex(text) + "\n");
  DeleteFileW(out.c_str());

  // Once the running copy is gone, the next launch is the first again.
  auto next = SingleInstance::claim(id, "", nullptr, kept);
  ASSERT_TRUE(next.ok());
  EXPECT_EQ(*next, SingleInstance::Outcome::First);
}

TEST(SingleInstanceProcesses, MutexWithoutReceivingWindowRunsUnguarded) {
  const std::string id = "app.zorvane.test-bare-" + std::to_string(GetCurrentProcessId());
  // Holding the mutex without the receiving window leaves claim no running copy to hand over to.
  HANDLE other = CreateMutexW(nullptr, TRUE, single_instance_names(id).mutex.c_str());
  ASSERT_NE(other, nullptr);
  std::unique_ptr<SingleInstance> kept;
  auto outcome = SingleInstance::claim(id, "x", nullptr, kept);
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(*outcome, SingleInstance::Outcome::Unguarded);
  EXPECT_EQ(kept, nullptr);
  CloseHandle(other);
}

TEST(HotKeyProcesses, ShortcutHeldByAnotherProgramIsRefusedWith1409) {
  Probe probe(L"hold-hotkey");
  ASSERT_TRUE(probe.wait_ready());

  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  {
    HotKeys hotkeys(window);
    const shell::Shortcut recording{shell::kControl | shell::kShift, "KeyR"};
    // add returns an empty optional on success and the refusal otherwise.
    auto refused = hotkeys.add(recording);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->refusal, shell::ShortcutRefusal::AlreadyRegistered);
    EXPECT_EQ(refused->code, 1409);
    // Nothing is stored under 1 after the refusal; the next successful add is found there.
    EXPECT_EQ(hotkeys.find(1), nullptr);

    // Another combination is free.
    EXPECT_FALSE(hotkeys.add({shell::kControl | shell::kAlt | shell::kShift, "KeyR"}).has_value());
    ASSERT_NE(hotkeys.find(1), nullptr);
  }
  // The first HotKeys was destroyed at the closing brace above, before the probe is stopped.
  EXPECT_EQ(probe.stop(), 0u);

  // With the other program gone, the combination is ours.
  {
    HotKeys hotkeys(window);
    // With the probe gone, the combination it held registers.
    EXPECT_FALSE(hotkeys.add({shell::kControl | shell::kShift, "KeyR"}).has_value());
  }
  DestroyWindow(window);
}

}  // namespace
}  // namespace zorvane::win32
