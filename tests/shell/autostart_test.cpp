// Launch at login: the rules over a store, the Linux autostart entry, and
// the page operations that run them off the UI thread.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <future>
#include <map>
#include <thread>

#include "platform/fake/fake_platform.h"
#include "shell/app.h"
#include "shell/autostart.h"
#if !defined(_WIN32)
#include "shell/autostart_xdg.h"
#endif
#include "shell/bridge.h"
#include "shell/files.h"
#include "shell/services.h"

namespace zorvane::shell {
namespace {

// The entry name, executable path and arguments shared by every test; the expected command lines
// below show the path in quotes with the arguments after a space.
const AutostartSettings kSettings{"Zorvane", "/opt/zorvane/zorvane_desktop", {"--autostart"}};

// A registry-like store in memory: the entry, and an approval record that
// exists only where the approval place does.
struct MemoryStore : AutostartStore {
  // std::less<> lets find and contains take a string_view without building a std::string first.
  std::map<std::string, std::string, std::less<>> entries;
  // When false, write_approval reports success but stores nothing, like a system with no place for
  // approval records.
  bool approval_place = true;
  std::map<std::string, std::vector<std::uint8_t>, std::less<>> records;
  // When set, write_approval returns this error instead of storing; the approval_place check still
  // comes first.
  std::optional<Error> fail_approval;

  Status write_entry(std::string_view name, std::string_view line) override {
    entries.insert_or_assign(std::string(name), std::string(line));
    return ok();
  }
  Status write_approval(std::string_view name, std::span<const std::uint8_t> record) override {
    if (!approval_place) return ok();
    if (fail_approval) return *fail_approval;
    records.insert_or_assign(std::string(name), std::vector<std::uint8_t>(record.begin(), record.end()));
    return ok();
  }
  Status remove_entry(std::string_view name) override {
    auto it = entries.find(name);
    // Removing a name that is absent fails with code 2, which lets the tests see a second disable
    // reported as an error.
    if (it == entries.end()) return Error("The system cannot find the file specified. (os error 2)", 2);
    entries.erase(it);
    return ok();
  }
  // Registered means only that an entry exists under the name, whatever its command line.
  Result<bool> entry_registered(std::string_view name) override { return entries.contains(name); }
  std::optional<std::vector<std::uint8_t>> approval_record(std::string_view name) override {
    auto it = records.find(name);
    if (it == records.end()) return std::nullopt;
    return it->second;
  }
};

TEST(AutostartTest, CommandLineQuotesThePath) {
  MemoryStore store;
  EXPECT_EQ(autostart_command_line(store, kSettings), "\"/opt/zorvane/zorvane_desktop\" --autostart");
}

// Going by the rows: an empty record or one shorter than 8 bytes approves, a 12-byte record whose
// later bytes are all zero approves whether it starts with 2 or 3, and a nonzero byte later in the
// record (0x10 at index 4, or 1 at index 7) marks it switched off.
TEST(AutostartTest, ApprovalRule) {
  using Bytes = std::vector<std::uint8_t>;
  const std::pair<Bytes, bool> cases[] = {
      {{}, true},
      {{3, 0, 0, 0, 1, 2, 3}, true},                       // shorter than 8 bytes
      {{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
      {{3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},         // only the tail counts
      {{3, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0}, false},     // switched off, with a time
      {{0, 0, 0, 0, 0, 0, 0, 1}, false},
  };
  for (const auto& [record, approved] : cases) {
    // PrintToString shows the byte vector in the trace, since a raw vector gives no readable
    // label.
    SCOPED_TRACE(testing::PrintToString(record));
    EXPECT_EQ(approval_record_approves(record), approved);
  }
}

// Enable writes both the quoted command line and kApprovedRecord, and the query needs the entry
// registered and its record approving.
TEST(AutostartTest, EnableDisableQueryOverAStore) {
  MemoryStore store;
  EXPECT_FALSE(autostart_is_enabled(store, kSettings).value());
  ASSERT_TRUE(autostart_enable(store, kSettings).ok());
  EXPECT_EQ(store.entries.at("Zorvane"), "\"/opt/zorvane/zorvane_desktop\" --autostart");
  EXPECT_EQ(store.records.at("Zorvane"), std::vector<std::uint8_t>(std::begin(kApprovedRecord),
                                                                   std::end(kApprovedRecord)));
  EXPECT_TRUE(autostart_is_enabled(store, kSettings).value());

  // Switched off by the user: registered but not approved; enable rewrites both.
  store.records["Zorvane"] = {3, 0, 0, 0, 0xAB, 0xCD, 0, 0, 0, 0, 0, 0};
  // A record with nonzero bytes after the first four no longer approves, so the query is false
  // even though the entry is still registered.
  EXPECT_FALSE(autostart_is_enabled(store, kSettings).value());
  // Enable writes kApprovedRecord again over the switched-off record, which turns the query back
  // to true.
  ASSERT_TRUE(autostart_enable(store, kSettings).ok());
  EXPECT_TRUE(autostart_is_enabled(store, kSettings).value());

  // Disable removes only the entry; the approval record stays.
  ASSERT_TRUE(autostart_disable(store, kSettings).ok());
  EXPECT_FALSE(autostart_is_enabled(store, kSettings).value());
  EXPECT_TRUE(store.records.contains("Zorvane"));  // the record is left alone
  // The second disable reaches remove_entry for a missing name, and the store's message comes back
  // unchanged.
  Status again = autostart_disable(store, kSettings);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().message, "The system cannot find the file specified. (os error 2)");
}

// With no approval place the record write does nothing, yet the query still reports enabled, so a
// missing record counts as approved.
TEST(AutostartTest, EnableWithoutApprovalPlaceWritesOnlyTheEntry) {
  MemoryStore store;
  store.approval_place = false;
  ASSERT_TRUE(autostart_enable(store, kSettings).ok());
  EXPECT_TRUE(store.records.empty());
  EXPECT_TRUE(autostart_is_enabled(store, kSettings).value());
}

// The approval error is the status enable returns, and the entry it wrote is still there, so
// enable does not undo the entry on this failure.
TEST(AutostartTest, FailedApprovalWriteIsReportedAndKeepsTheEntry) {
  MemoryStore store;
  store.fail_approval = Error("Access is denied. (os error 5)", 5);
  Status s = autostart_enable(store, kSettings);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message, "Access is denied. (os error 5)");
  EXPECT_TRUE(store.entries.contains("Zorvane"));
}

#if !defined(_WIN32)
// Each test gets a fresh mkdtemp directory to use as the home for XdgAutostartStore; the entry is
// expected at autostart/Zorvane.desktop under it, and TearDown deletes the whole tree.
class XdgAutostartTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes over the six X's in place, so the name must be a writable array and not a
    // string literal.
    char name[] = "/tmp/autostart-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    home_ = name;
    entry_ = home_ + "/autostart/Zorvane.desktop";
  }
  void TearDown() override { std::filesystem::remove_all(home_); }
  std::string entry_text() {
    auto text = read_file(entry_);
    return text.ok() && text.value() ? *text.value() : "<none>";
  }
  std::string home_, entry_;
};

TEST_F(XdgAutostartTest, EnableWritesTheEntry) {
  XdgAutostartStore store(home_);
  ASSERT_TRUE(autostart_enable(store, kSettings).ok());
  // The Exec line holds the same quoted command line that the in-memory store received.
  EXPECT_EQ(entry_text(),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Version=1.0\n"
            "Name=Zorvane\n"
            "Comment=Zorvane startup script\n"
            "Exec=\"/opt/zorvane/zorvane_desktop\" --autostart\n"
            "StartupNotify=false\n"
            "Terminal=false\n");
  EXPECT_TRUE(autostart_is_enabled(store, kSettings).value());
}

TEST_F(XdgAutostartTest, QueryFollowsTheDesktopSwitches) {
  // Hidden=true or X-GNOME-Autostart-enabled=false turns the entry off, spaces around = are
  // allowed, and an entry with no Exec, a file with no [Desktop Entry] group, or an empty file
  // never counts as enabled.
  const std::pair<std::string, bool> cases[] = {
      {"[Desktop Entry]\nType=Application\nExec=/x --autostart\n", true},
      {"[Desktop Entry]\nExec=/x\nHidden=true\n", false},
      {"[Desktop Entry]\nExec=/x\nHidden=false\n", true},
      {"[Desktop Entry]\nExec=/x\nX-GNOME-Autostart-enabled=false\n", false},
      {"[Desktop Entry]\nExec=/x\nX-GNOME-Autostart-enabled = false\n", false},
      {"[Desktop Entry]\nExec=/x\nX-GNOME-Autostart-enabled=true\n", true},
      {"[Desktop Entry]\nType=Application\n", false},  // nothing to run
      {"[Other]\nExec=/x\n", false},
      {"", false},
  };
  XdgAutostartStore store(home_);
  for (const auto& [text, enabled] : cases) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(replace_file(entry_, text).ok());
    EXPECT_EQ(autostart_is_enabled(store, kSettings).value(), enabled);
  }
  // A switched-off entry is rewritten by enable.
  ASSERT_TRUE(replace_file(entry_, "[Desktop Entry]\nExec=/x\nHidden=true\n").ok());
  // Enable writes the whole file again instead of editing it, so the Hidden key is gone
  // afterwards.
  ASSERT_TRUE(autostart_enable(store, kSettings).ok());
  EXPECT_TRUE(autostart_is_enabled(store, kSettings).value());
  EXPECT_EQ(entry_text().find("Hidden"), std::string::npos);
}

// After the first disable the file is gone; the second disable fails with the system's
// missing-file text instead of succeeding.
TEST_F(XdgAutostartTest, DisableTwice) {
  XdgAutostartStore store(home_);
  ASSERT_TRUE(autostart_enable(store, kSettings).ok());
  ASSERT_TRUE(autostart_disable(store, kSettings).ok());
  EXPECT_FALSE(std::filesystem::exists(entry_));
  EXPECT_FALSE(autostart_is_enabled(store, kSettings).value());
  Status again = autostart_disable(store, kSettings);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().message, "No such file or directory (os error 2)");
}

TEST_F(XdgAutostartTest, ExecQuotesAwkwardPaths) {
  XdgAutostartStore store(home_);
  // quote_path wraps the path in double quotes; inside them ", $ and ` each gain two backslashes,
  // one backslash becomes four, and % is doubled.
  const std::pair<std::string, std::string> cases[] = {
      {"/opt/My Apps/zorvane", R"("/opt/My Apps/zorvane")"},
      {"/opt/a\"b", R"("/opt/a\\"b")"},
      {"/opt/$HOME`x`", R"("/opt/\\$HOME\\`x\\`")"},
      {"/opt/a\\b", R"("/opt/a\\\\b")"},
      {"/opt/100%", R"("/opt/100%%")"},
  };
  for (const auto& [path, quoted] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(store.quote_path(path), quoted);
  }
}

// The three page operations, through the bridge, answered from a worker thread.
TEST_F(XdgAutostartTest, PageOperationsAnswerOffTheUiThread) {
  zorvane::fake::FakePlatform fake;
  // The fake platform hands out a real XdgAutostartStore on the temporary home, so the page
  // operations read and write actual files.
  fake.autostart = std::make_shared<XdgAutostartStore>(home_);
  auto config = std::make_shared<Config>();
  config->identity.product_name = "Zorvane";
  config->site_host = "zorvane.app";
  std::vector<std::unique_ptr<Service>> services;
  // The service is given the arguments that follow the executable path on the command line.
  services.push_back(std::make_unique<AutostartService>(std::vector<std::string>{"--autostart"}));
  App app(fake, config, std::make_unique<StateRegistry>(), std::move(services), CommandTable{},
          nullptr);
  ASSERT_TRUE(app.init_services().ok());
  // Every step below succeeds with this check in place, so a default AccessDecision lets the call
  // through.
  app.bridge().set_access_check([](const PageCall&) { return AccessDecision{}; });

  struct Answer {
    bool ok;
    std::string body;
    bool other_thread;
  };
  // Each call blocks on a promise until the reply runs; the reply also records whether it ran on a
  // thread other than the caller's.
  const auto call = [&](const std::string& command) {
    std::promise<Answer> answer;
    PageCall c;
    c.window_label = "main";
    c.frame_url = "https://zorvane.app/studio";
    c.command = command;
    c.payload = "{}";
    // The caller's thread id is taken before handle, so the reply compares against the thread that
    // sent the call.
    const auto ui = std::this_thread::get_id();
    c.reply = [&answer, ui](bool ok, std::string body) {
      answer.set_value({ok, std::move(body), std::this_thread::get_id() != ui});
    };
    app.bridge().handle(std::move(c));
    // get waits for the worker's answer; the promise is captured by reference, so the call must
    // not return before the reply has run.
    return answer.get_future().get();
  };

  // Bodies are JSON texts: is_enabled answers true or false, enable and disable answer null, and
  // the failed second disable carries the system's message as its body.
  const struct {
    const char* command;
    bool ok;
    const char* body;
  } steps[] = {
      {"plugin:autostart|is_enabled", true, "false"},
      {"plugin:autostart|enable", true, "null"},
      {"plugin:autostart|is_enabled", true, "true"},
      {"plugin:autostart|disable", true, "null"},
      {"plugin:autostart|disable", false, "No such file or directory (os error 2)"},
      {"plugin:autostart|is_enabled", true, "false"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.command);
    const Answer a = call(step.command);
    EXPECT_EQ(a.ok, step.ok);
    EXPECT_EQ(a.body, step.body);
    // Every answer, the failure included, arrives from a thread other than the caller's.
    EXPECT_TRUE(a.other_thread);
  }
}

#endif  // !_WIN32

}  // namespace
}  // namespace zorvane::shell
