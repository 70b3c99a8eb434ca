// The small Win32 services: task-bar progress, execution state, the state
// file's folder and replacement, error texts, keys.
#include <gtest/gtest.h>

#include <shobjidl.h>

#include <string>
#include <vector>

#include "platform/win32/app_data.h"
#include "platform/win32/keys.h"
#include "platform/win32/taskbar_progress.h"
#include "platform/win32/text.h"
#include "platform/win32/win32_platform.h"
#include "shell/files.h"

namespace zorvane::win32 {
namespace {

// Fake target that records each call as text, in order, so a test can compare both which calls
// apply_progress makes and their sequence. set_state returns fail_state, which lets a test make
// the state call fail.
struct RecordingTarget final : ProgressTarget {
  std::vector<std::string> calls;
  HRESULT fail_state = S_OK;
  HRESULT set_state(HWND, int flags) override {
    calls.push_back("state " + std::to_string(flags));
    return fail_state;
  }
  HRESULT set_value(HWND, ULONGLONG completed, ULONGLONG total) override {
    calls.push_back("value " + std::to_string(completed) + "/" + std::to_string(total));
    return S_OK;
  }
};

TEST(TaskbarProgress, StateFirstThenValueClampedTo100) {
  using PS = shell::ProgressStatus;
  struct Case {
    std::optional<PS> status;
    std::optional<std::uint64_t> value;
    std::vector<std::string> calls;
  };
  // Each case gives an optional status, an optional value and the calls expected. Values go out
  // over a total of 100, so 250 is clamped to 100/100. A missing status sends no state call, and a
  // missing value sends no value call.
  const Case cases[] = {
      {PS::Normal, 50, {"state 2", "value 50/100"}},
      {PS::Normal, 0, {"state 2", "value 0/100"}},
      {PS::Normal, 250, {"state 2", "value 100/100"}},
      {PS::None, std::nullopt, {"state 0"}},
      {PS::Indeterminate, std::nullopt, {"state 1"}},
      {PS::Error, 7, {"state 4", "value 7/100"}},
      {PS::Paused, std::nullopt, {"state 8"}},
      {std::nullopt, 30, {"value 30/100"}},
  };
  for (const auto& c : cases) {
    RecordingTarget target;
    // A null window is enough, since the fake target ignores it.
    EXPECT_EQ(apply_progress(target, nullptr, c.status, c.value), S_OK);
    EXPECT_EQ(target.calls, c.calls);
  }
}

TEST(TaskbarProgress, FailedStateCallSkipsTheValue) {
  RecordingTarget target;
  target.fail_state = E_FAIL;
  // The failing state call's HRESULT is passed back unchanged, and no value call follows it.
  EXPECT_EQ(apply_progress(target, nullptr, shell::ProgressStatus::Normal, 40), E_FAIL);
  EXPECT_EQ(target.calls, std::vector<std::string>{"state 2"});
}

TEST(TaskbarProgress, SystemObjectCanBeCreated) {
  // The taskbar list is a COM object, so the thread must enter an apartment before creating it.
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  {
    // Scoped so the list is released before CoUninitialize ends COM on this thread.
    auto list = make_taskbar_list();
    ASSERT_NE(list, nullptr);
  }
  CoUninitialize();
}

TEST(ExecutionState, PreventThenAllowSleep) {
  // The call returns the previous state: the second call sees the first's flags.
  ASSERT_NE(SetThreadExecutionState(0x80000003), 0u);
  EXPECT_EQ(SetThreadExecutionState(0x80000000), 0x80000003u);
}

TEST(ErrorText, SystemTextThenOsErrorCode) {
  for (unsigned long code : {2ul, 5ul, 1409ul}) {
    // Each text must be the system's message with trailing newlines and spaces trimmed, followed
    // by the code in parentheses; e.g. code 2 ends in " (os error 2)".
    const std::string text = os_error_text(code);
    const std::string tail = " (os error " + std::to_string(code) + ")";
    ASSERT_TRUE(text.ends_with(tail)) << text;
    const std::string system = text.substr(0, text.size() - tail.size());
    EXPECT_FALSE(system.empty());
    EXPECT_FALSE(system.ends_with("\n") || system.ends_with("\r") || system.ends_with(" ")) << text;
  }
}

TEST(Text, Utf8RoundTripAndReplacement) {
  // Holds a two-byte and a four-byte UTF-8 sequence; the four-byte one becomes a surrogate pair in
  // UTF-16 and must survive the round trip.
  const std::string text = "zorvane://p/caf\xC3\xA9 \xF0\x9F\x8E\xB1";
  EXPECT_EQ(narrow(widen(text)), text);
  // A lone 0xFF is not valid UTF-8 and becomes U+FFFD. The literal is split so that the b is not
  // read as part of the \xFF escape.
  EXPECT_EQ(widen("a\xFF" "b"), std::wstring(L"a\xFFFD" L"b"));
}

TEST(AppData, StateFileIsReplacedInRoamingAppData) {
  auto roaming = roaming_app_data();
  ASSERT_TRUE(roaming.ok()) << roaming.error().message;
  EXPECT_TRUE(roaming->ends_with(L"\\AppData\\Roaming")) << narrow(*roaming);

  // Two levels that do not exist yet, so create_folders must make more than one folder.
  const std::wstring folder = *roaming + L"\\app.zorvane.desktop.test\\nested";
  const std::wstring file = folder + L"\\.window-state.json";
  ASSERT_TRUE(create_folders(folder).ok());
  ASSERT_TRUE(create_folders(folder).ok());  // existing folders are fine
  // A missing file reads as an empty optional, not as an error.
  EXPECT_EQ(read_file(file).value(), std::nullopt);

  // The second write proves replace_file overwrites a file that already exists.
  ASSERT_TRUE(replace_file(file, "{\n  \"main\": 1\n}").ok());
  ASSERT_TRUE(replace_file(file, "{}").ok());
  EXPECT_EQ(read_file(file).value(), std::optional<std::string>("{}"));

  // Nothing but the file is left behind.
  WIN32_FIND_DATAW found{};
  // Lists the folder to prove that replacing the file leaves no temporary file beside it.
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  std::vector<std::wstring> names;
  do names.emplace_back(found.cFileName);
  while (FindNextFileW(search, &found));
  FindClose(search);
  // FindFirstFileW also reports the . and .. entries, which are dropped before comparing.
  std::erase_if(names, [](const std::wstring& n) { return n == L"." || n == L".."; });
  EXPECT_EQ(names, std::vector<std::wstring>{L".window-state.json"});
}

TEST(StateFile, CoreFileHelpersWriteUnderRoamingAppData) {
  Win32Platform platform{stand_in_factory()};
  auto dir = platform.config_dir();
  ASSERT_TRUE(dir.ok());
  // config_dir returns UTF-8, and it must name the same folder as roaming_app_data.
  EXPECT_EQ(widen(*dir), roaming_app_data().value());
  // As the window-state service names it.
  const std::string path = *dir + "/app.zorvane.desktop/.window-state.json";
  EXPECT_EQ(shell::read_file(path).value(), std::nullopt);
  ASSERT_TRUE(shell::replace_file(path, "{\n  \"main\": {}\n}").ok());
  ASSERT_TRUE(shell::replace_file(path, "{}").ok());
  EXPECT_EQ(shell::read_file(path).value(), std::optional<std::string>("{}"));
  // The same file, seen with the system's separators.
  EXPECT_EQ(read_file(roaming_app_data().value() + L"\\app.zorvane.desktop\\.window-state.json").value(),
            std::optional<std::string>("{}"));
  const shell::Error missing = shell::os_error(2);
  EXPECT_TRUE(missing.message.ends_with(" (os error 2)"));
  EXPECT_EQ(missing.code, 2);
}

TEST(AppData, ReplaceIntoMissingFolderFails) {
  auto roaming = roaming_app_data();
  ASSERT_TRUE(roaming.ok());
  shell::Status s = replace_file(*roaming + L"\\no-such-folder-here\\x.json", "{}");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().code, 3);  // path not found
}

TEST(Keys, CoreKeyNamesAsVirtualKeys) {
  struct Case {
    const char* key;
    std::optional<UINT> vk;
  };
  // Only exact core names map to keys. Lowercase Keyr, the empty name, a bare F, Fx and F25 all
  // give no key.
  const Case cases[] = {
      {"KeyR", 'R'},         {"Digit0", '0'},       {"F11", VK_F11},      {"F1", VK_F1},
      {"Comma", VK_OEM_COMMA}, {"Plus", VK_OEM_PLUS}, {"Minus", VK_OEM_MINUS}, {"F25", std::nullopt},
      {"Keyr", std::nullopt}, {"", std::nullopt},    {"F", std::nullopt},  {"Fx", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(virtual_key(c.key), c.vk) << c.key;
}

TEST(Keys, RecordingShortcutModifiers) {
  // The same modifiers are encoded once for hot-key registration and once for accelerator tables,
  // where FVIRTKEY marks the key as a virtual-key code.
  EXPECT_EQ(hotkey_modifiers(shell::kControl | shell::kShift), 0x4006u);
  EXPECT_EQ(accelerator_flags(shell::kControl), FVIRTKEY | FCONTROL);
}

}  // namespace
}  // namespace zorvane::win32
