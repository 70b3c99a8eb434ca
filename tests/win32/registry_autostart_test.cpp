/*
 * Tests the registry autostart store by running the core's enable, disable and is_enabled rules
 * against a private copy of the Run and StartupApproved keys under HKCU. The fixture builds both
 * key paths from the running test's name and wipes that subtree before and after each test. It
 * creates only the Run key, so each test chooses whether the approval key exists. The helpers
 * write and read the single value the program uses in either key, and get reports type 0 for an
 * absent value. Each Autostart is built fresh from keys_, so every call sees the registry exactly
 * as the previous call left it.
 */
#include "platform/win32/registry_autostart.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace zorvane::win32 {
namespace {

// Each test works in a subtree of its own under HKCU, so the cases are
// independent of one another and of the prefix's real Run key.
class AutostartRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Test names are plain identifiers, so widening them byte by byte gives the same characters;
    // e.g. MissingRunKeyIsAnError works under Software\ZorvaneTests\MissingRunKeyIsAnError.
    base_ = L"Software\\ZorvaneTests\\" + std::wstring(info->name(), info->name() + std::strlen(info->name()));
    // Clears anything left by an earlier run that never reached TearDown, so every test starts
    // from an empty subtree.
    RegDeleteTreeW(HKEY_CURRENT_USER, base_.c_str());
    keys_.run = base_ + L"\\Run";
    keys_.approved = base_ + L"\\Explorer\\StartupApproved\\Run";
    create(keys_.run);
  }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, base_.c_str()); }

  static void create(const std::wstring& path) {
    HKEY key = nullptr;
    // ASSERT_EQ in a void helper returns only from the helper; the failure is recorded, but the
    // calling test carries on.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  static void set(const std::wstring& path, DWORD type, const void* data, DWORD size) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, path.c_str(), L"Zorvane", type, data, size), ERROR_SUCCESS);
  }
  // The value's type and bytes; type 0 when it is absent.
  static std::pair<DWORD, std::vector<BYTE>> get(const std::wstring& path) {
    DWORD type = 0, size = 0;
    // With no buffer, only the type and the needed size come back. RRF_RT_ANY accepts any type,
    // which lets a test read back a DWORD. RRF_NOEXPAND keeps expandable strings as stored.
    if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), L"Zorvane", RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr,
                     &size) != ERROR_SUCCESS)
      return {0, {}};
    std::vector<BYTE> bytes(size);
    RegGetValueW(HKEY_CURRENT_USER, path.c_str(), L"Zorvane", RRF_RT_ANY | RRF_NOEXPAND, &type, bytes.data(),
                 &size);
    // The second call may report fewer bytes than the first, so the vector is trimmed to what was
    // actually written.
    bytes.resize(size);
    return {type, bytes};
  }

  // The core's rules over the registry store, as the program runs them.
  struct Autostart {
    RegistryAutostartStore store;
    shell::AutostartSettings settings{"Zorvane", "C:\\Program Files\\Zorvane\\zorvane_desktop.exe", {"--autostart"}};
    shell::Status enable() { return shell::autostart_enable(store, settings); }
    shell::Status disable() { return shell::autostart_disable(store, settings); }
    shell::Result<bool> is_enabled() { return shell::autostart_is_enabled(store, settings); }
  };
  // A new store over the same keys on each call, so nothing read by one operation is reused by the
  // next.
  Autostart autostart() const { return Autostart{RegistryAutostartStore(keys_)}; }

  std::wstring base_;
  AutostartKeys keys_;
};

TEST_F(AutostartRegistry, EnableWithoutApprovalKeyWritesOnlyTheRunValue) {
  ASSERT_TRUE(autostart().enable().ok());

  auto [type, bytes] = get(keys_.run);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  const std::wstring expected = L"\"C:\\Program Files\\Zorvane\\zorvane_desktop.exe\" --autostart";
  // The path is quoted because it contains a space, and REG_SZ data counts its terminating NUL,
  // hence one wide character more than the text.
  ASSERT_EQ(bytes.size(), (expected.size() + 1) * sizeof(wchar_t));
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(bytes.data())), expected);
  // The approval key is never created.
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, keys_.approved.c_str(), 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(autostart().is_enabled().value(), true);
}

TEST_F(AutostartRegistry, EnableWithApprovalKeyWritesTheTwelveApprovalBytes) {
  create(keys_.approved);
  ASSERT_TRUE(autostart().enable().ok());

  auto [type, bytes] = get(keys_.approved);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(bytes, (std::vector<BYTE>{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(autostart().is_enabled().value(), true);
}

TEST_F(AutostartRegistry, SwitchedOffInTheStartUpManagerThenEnabledAgain) {
  create(keys_.approved);
  ASSERT_TRUE(autostart().enable().ok());
  // A record unlike the one enable writes: is_enabled must read it as switched off, and a later
  // enable must overwrite it.
  const BYTE off[12] = {3, 0, 0, 0, 0x10, 0x2f, 0x8e, 0x11, 0x7c, 0x45, 0xdb, 0x01};
  set(keys_.approved, REG_BINARY, off, sizeof off);
  EXPECT_EQ(autostart().is_enabled().value(), false);

  ASSERT_TRUE(autostart().enable().ok());
  EXPECT_EQ(autostart().is_enabled().value(), true);
}

TEST_F(AutostartRegistry, RunValueOfAnotherTypeIsNotRegistered) {
  const DWORD number = 1;
  set(keys_.run, REG_DWORD, &number, sizeof number);
  auto enabled = autostart().is_enabled();
  ASSERT_TRUE(enabled.ok());
  EXPECT_FALSE(enabled.value());
}

TEST_F(AutostartRegistry, DisableTwiceFailsWithFileNotFound) {
  ASSERT_TRUE(autostart().enable().ok());
  ASSERT_TRUE(autostart().disable().ok());
  EXPECT_EQ(autostart().is_enabled().value(), false);

  shell::Status again = autostart().disable();
  ASSERT_FALSE(again.ok());
  // Deleting a value that is no longer there yields system code 2, which is carried through as the
  // error's code.
  EXPECT_EQ(again.error().code, 2);
  // The system's wording varies; the form does not.
  EXPECT_TRUE(again.error().message.ends_with(" (os error 2)")) << again.error().message;
  EXPECT_GT(again.error().message.size(), std::string(" (os error 2)").size());
}

TEST_F(AutostartRegistry, DisableLeavesTheApprovalRecord) {
  create(keys_.approved);
  ASSERT_TRUE(autostart().enable().ok());
  ASSERT_TRUE(autostart().disable().ok());
  EXPECT_EQ(get(keys_.approved).first, static_cast<DWORD>(REG_BINARY));
}

TEST_F(AutostartRegistry, MissingRunKeyIsAnError) {
  RegDeleteTreeW(HKEY_CURRENT_USER, keys_.run.c_str());
  // With the Run key gone, every operation must fail with code 2 rather than create the key.
  RegDeleteKeyW(HKEY_CURRENT_USER, keys_.run.c_str());
  for (shell::Status s : {autostart().enable(), autostart().disable()}) {
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().code, 2);
  }
  auto enabled = autostart().is_enabled();
  ASSERT_FALSE(enabled.ok());
  EXPECT_TRUE(enabled.error().message.ends_with(" (os error 2)"));
}

}  // namespace
}  // namespace zorvane::win32
