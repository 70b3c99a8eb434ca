// The page's clipboard text operations, through the bridge, on the fake
// front end's clipboard.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fake/fake_platform.h"
#include "shell/app.h"
#include "shell/services.h"

namespace {

using namespace zorvane::shell;

// Builds an App over the fake platform with only the clipboard service, with the site origin and
// host set so that calls from the site page get through.
struct ClipboardFixture : ::testing::Test {
  ClipboardFixture() {
    auto config = std::make_shared<Config>();
    config->site_origin = "https://zorvane.app";
    config->site_host = "zorvane.app";
    std::vector<std::unique_ptr<Service>> services;
    services.push_back(std::make_unique<ClipboardService>());
    app = std::make_unique<App>(platform, config, std::make_unique<StateRegistry>(),
                                std::move(services), CommandTable{}, nullptr);
  }

  // The answers to one call from the site's page in the main window.
  std::vector<std::pair<bool, std::string>> call(std::string command, std::string payload) {
    // The list is shared with the reply lambda, so answers given while on_page_call runs are kept
    // after the PageCall has moved away.
    auto answers = std::make_shared<std::vector<std::pair<bool, std::string>>>();
    PageCall c;
    c.window_label = "main";
    c.frame_url = "https://zorvane.app/studio";
    c.command = std::move(command);
    c.payload = std::move(payload);
    c.reply = [answers](bool ok, std::string body) { answers->emplace_back(ok, std::move(body)); };
    app->on_page_call(std::move(c));
    // Returns a copy, so only answers given before on_page_call returns are seen.
    return *answers;
  }

  zorvane::fake::FakePlatform platform;
  std::unique_ptr<App> app;
};

using Answers = std::vector<std::pair<bool, std::string>>;

TEST_F(ClipboardFixture, TextWrittenByThePageIsReadBack) {
  // Before any write the fake clipboard is empty, and read_text fails with this text instead of
  // returning an empty string.
  EXPECT_EQ(call("plugin:clipboard|read_text", "{}"),
            (Answers{{false, "the clipboard holds no text"}}));
  // The escaped quotes and the non-ASCII check mark are decoded from JSON into the clipboard and
  // encoded again when read back.
  EXPECT_EQ(call("plugin:clipboard|write_text", R"({"text":"ball \"42\" ✓"})"),
            (Answers{{true, "null"}}));
  EXPECT_EQ(platform.clipboard, "ball \"42\" ✓");
  EXPECT_EQ(call("plugin:clipboard|read_text", "{}"), (Answers{{true, R"("ball \"42\" ✓")"}}));
}

TEST_F(ClipboardFixture, BadArgumentsAndFailuresReachThePage) {
  // Argument errors share this prefix, which names the key and command, followed by the specific
  // reason.
  const std::string invalid = "invalid args `text` for command `plugin:clipboard|write_text`: ";
  EXPECT_EQ(call("plugin:clipboard|write_text", "{}"),
            (Answers{{false,
                      invalid + "command plugin:clipboard|write_text missing required key text"}}));
  EXPECT_EQ(call("plugin:clipboard|write_text", R"({"text":5})"),
            (Answers{{false, invalid + "invalid type: integer `5`, expected a string"}}));
  EXPECT_FALSE(platform.clipboard);
  // With write_clipboard made to fail, the call gets exactly one failing answer and the clipboard
  // stays unset.
  platform.fail("write_clipboard");
  const Answers failed = call("plugin:clipboard|write_text", R"({"text":"x"})");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_FALSE(failed[0].first);
  EXPECT_FALSE(platform.clipboard);
}

}  // namespace
