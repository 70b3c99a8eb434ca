// Page calls through the bridge: the access decision, argument decoding with
// the page-visible texts, the scope handed on, and one answer per call.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fake/fake_platform.h"
#include "shell/app.h"
#include "shell/bridge.h"
#include "shell/services.h"

namespace {

using namespace zorvane::shell;

// The two page origins used throughout: the site page and the app shell's own scheme.
constexpr std::string_view kSite = "https://zorvane.app/login";
constexpr std::string_view kShell = "zorvane-app://localhost/index.html";

// Equality and printing let gtest compare answer lists and show mismatches.
struct Answer {
  bool ok;
  std::string body;
  bool operator==(const Answer&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Answer& a) {
  return os << (a.ok ? "ok " : "error ") << a.body;
}

// Builds the expected list for a call answered exactly once.
std::vector<Answer> only(bool ok, std::string body) {
  return {Answer{ok, std::move(body)}};
}

// An App over the fake platform whose one command, "set_export_progress",
// records the progress it decoded.
struct BridgeFixture : ::testing::Test {
  BridgeFixture() {
    auto config = std::make_shared<Config>();
    config->site_origin = "https://zorvane.app";
    config->site_host = "zorvane.app";
    CommandTable commands;
    // Errors from arg_f64 are returned as they are, so the text the page sees comes from the
    // argument decoder; on success the value is appended to ran and the answer is JSON null.
    commands.add("set_export_progress", [this](App&, const Payload& args) -> Result<Json> {
      auto progress = arg_f64(args, "set_export_progress", "progress");
      if (!progress.ok()) return progress.error();
      ran.push_back(*progress);
      return Json(nullptr);
    });
    app = std::make_unique<App>(platform, config, std::make_unique<StateRegistry>(),
                                std::vector<std::unique_ptr<Service>>{}, std::move(commands),
                                nullptr);
  }

  // Sends one call; returns every answer the front end received for it.
  std::vector<Answer> call(std::string_view frame_url, std::string command, std::string payload,
                           bool bytes = false, bool main_frame = true,
                           std::string window = "main") {
    // Returns a copy of the answers given before on_page_call returns; comparing with a one-item
    // list checks that each call is answered exactly once.
    auto answers = std::make_shared<std::vector<Answer>>();
    PageCall c;
    c.window_label = std::move(window);
    c.frame_url = std::string(frame_url);
    c.main_frame = main_frame;
    c.command = std::move(command);
    c.payload = std::move(payload);
    c.payload_is_bytes = bytes;
    c.reply = [answers](bool ok, std::string body) { answers->push_back({ok, std::move(body)}); };
    app->on_page_call(std::move(c));
    return *answers;
  }

  zorvane::fake::FakePlatform platform;
  std::unique_ptr<App> app;
  std::vector<double> ran;
};

TEST_F(BridgeFixture, DecidesDecodesAndAnswersOnce) {
  const std::string cmd = "set_export_progress";
  const std::string invalid = "invalid args `progress` for command `set_export_progress`: ";
  struct Case {
    const char* what;
    std::string_view url;
    std::string command;
    std::string payload;
    bool bytes;
    Answer expected;
    bool runs;
  };
  // An unknown command from the site is refused by the ACL, but from the app shell it is "not
  // found"; a granted plugin command with no handler is also "not found"; broken JSON and a
  // non-object payload give the same missing-key text as {}; an integer 1 is accepted as f64.
  const std::vector<Case> cases = {
      {"site page", kSite, cmd, R"({"progress":0.5})", false, {true, "null"}, true},
      {"app shell", kShell, cmd, R"({"progress":1})", false, {true, "null"}, true},
      {"other host",
       "https://example.com/",
       cmd,
       R"({"progress":0.5})",
       false,
       {false, "Command set_export_progress not allowed by ACL"},
       false},
      {"unknown, from the site",
       kSite,
       "no_such",
       "{}",
       false,
       {false, "Command no_such not allowed by ACL"},
       false},
      {"unknown, from the app shell",
       kShell,
       "no_such",
       "{}",
       false,
       {false, "Command no_such not found"},
       false},
      {"granted but not provided",
       kSite,
       "plugin:window|theme",
       "{}",
       false,
       {false, "Command plugin:window|theme not found"},
       false},
      {"missing key",
       kSite,
       cmd,
       "{}",
       false,
       {false, invalid + "command set_export_progress missing required key progress"},
       false},
      {"bytes payload",
       kSite,
       cmd,
       "\x01\x02",
       true,
       {false, invalid +
                   "command set_export_progress expected a value for key progress but the IPC "
                   "call used a bytes payload"},
       false},
      {"wrong type",
       kSite,
       cmd,
       R"({"progress":"half"})",
       false,
       {false, invalid + "invalid type: string \"half\", expected f64"},
       false},
      {"not JSON",
       kSite,
       cmd,
       "{progress",
       false,
       {false, invalid + "command set_export_progress missing required key progress"},
       false},
      {"not an object",
       kSite,
       cmd,
       "[0.5]",
       false,
       {false, invalid + "command set_export_progress missing required key progress"},
       false},
  };
  for (const auto& c : cases) {
    // ran is cleared for each case, so runs counts only that call.
    ran.clear();
    EXPECT_EQ(call(c.url, c.command, c.payload, c.bytes), std::vector<Answer>{c.expected})
        << c.what;
    EXPECT_EQ(ran.size(), c.runs ? 1u : 0u) << c.what;
  }
}

TEST_F(BridgeFixture, DecidesOnTheReportedFrameNotOnWhatThePageSends) {
  // The payload may claim anything; the front end's frame URL, window and
  // frame kind decide.
  const std::string claims =
      R"({"progress":0.5,"url":"https://zorvane.app/login","origin":"https://zorvane.app","window":"main"})";
  const Answer denied{false, "Command set_export_progress not allowed by ACL"};
  EXPECT_EQ(call("https://evil.example/", "set_export_progress", claims),
            std::vector<Answer>{denied});
  // A sub-frame is refused even on the site or app shell URL, and so is any window other than
  // "main".
  EXPECT_EQ(call(kSite, "set_export_progress", claims, false, /*main_frame=*/false),
            std::vector<Answer>{denied});
  EXPECT_EQ(call(kShell, "set_export_progress", claims, false, /*main_frame=*/false),
            std::vector<Answer>{denied});
  EXPECT_EQ(call(kSite, "set_export_progress", claims, false, true, "other"),
            std::vector<Answer>{denied});
  EXPECT_TRUE(ran.empty());
}

TEST_F(BridgeFixture, OperationsGetTheScopeAndAnswerOnce) {
  std::vector<std::vector<std::string_view>> scopes;
  std::function<void(Result<Json>)> later;
  // An operation that answers twice, and one that answers after it returns.
  app->bridge().add_operation("plugin:opener|open_url",
                              [&](App&, const PageCall&, const Payload& args, auto reply) {
                                // The opener operation receives the grant's scope in args.scope;
                                // the dialog operation below receives an empty one.
                                scopes.push_back(args.scope);
                                reply(Json("first"));
                                // The page sees only the first reply; the second is dropped.
                                reply(Error("second"));
                              });
  app->bridge().add_operation("plugin:dialog|message",
                              [&](App&, const PageCall&, const Payload& args, auto reply) {
                                scopes.push_back(args.scope);
                                later = reply;
                              });
  EXPECT_EQ(call(kSite, "plugin:opener|open_url", R"({"url":"https://example.com"})"),
            only(true, "\"first\""));
  // From window "other" the ACL refuses before the operation runs, so scopes ends up with only two
  // entries.
  EXPECT_EQ(call(kSite, "plugin:opener|open_url", "{}", false, true, "other"),
            only(false, "Command plugin:opener|open_url not allowed by ACL"));

  auto answers = std::make_shared<std::vector<Answer>>();
  PageCall c;
  c.window_label = "main";
  c.frame_url = std::string(kShell);
  c.command = "plugin:dialog|message";
  c.payload = R"({"message":"hi"})";
  c.reply = [answers](bool ok, std::string body) { answers->push_back({ok, std::move(body)}); };
  app->on_page_call(std::move(c));
  // The operation kept the reply without answering, so nothing has reached the page yet.
  EXPECT_TRUE(answers->empty());
  ASSERT_TRUE(later);
  // Copies of a reply share one answered state, so after later(true) both copy(false) and
  // later(Error) are dropped.
  auto copy = later;
  later(Json(true));
  copy(Json(false));
  later(Error("closed"));
  EXPECT_EQ(*answers, only(true, "true"));

  // The opener scope lists these four patterns, in this order.
  const std::vector<std::string_view> opener = {"mailto:*", "tel:*", "http://*", "https://*"};
  ASSERT_EQ(scopes.size(), 2u);
  EXPECT_EQ(scopes[0], opener);
  EXPECT_TRUE(scopes[1].empty());
}

TEST(CallReply, FirstAnswerOnlyFromAnyCopyOrThread) {
  std::vector<Answer> answers;
  std::mutex mutex;
  // One CallReply copied into eight threads: exactly one send returns true and delivers, after
  // which answered() is true and further calls return false.
  const CallReply reply([&](bool ok, std::string body) {
    std::lock_guard lock(mutex);
    answers.push_back({ok, std::move(body)});
  });
  std::vector<std::thread> threads;
  std::atomic<int> delivered{0};
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([reply, &delivered, i] {
      if (reply.send(i % 2 == 0, std::to_string(i))) ++delivered;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(delivered.load(), 1);
  EXPECT_EQ(answers.size(), 1u);
  EXPECT_TRUE(reply.answered());
  EXPECT_FALSE(reply(Json(1)));
}

TEST(BridgeWithoutCheck, RefusesEverything) {
  zorvane::fake::FakePlatform platform;
  auto config = std::make_shared<Config>();
  config->site_host = "zorvane.app";
  CommandTable commands;
  bool ran = false;
  commands.add("prevent_sleep", [&](App&, const Payload&) -> Result<Json> {
    ran = true;
    return Json(nullptr);
  });
  App app(platform, config, std::make_unique<StateRegistry>(), {}, std::move(commands), nullptr);
  // With no access check set, even an app-shell call to a registered command is refused with the
  // ACL text, and the command never runs.
  app.bridge().set_access_check(nullptr);
  std::vector<Answer> answers;
  PageCall c;
  c.window_label = "main";
  c.frame_url = std::string(kShell);
  c.command = "prevent_sleep";
  c.reply = [&](bool ok, std::string body) { answers.push_back({ok, std::move(body)}); };
  app.on_page_call(std::move(c));
  EXPECT_EQ(answers, only(false, "Command prevent_sleep not allowed by ACL"));
  EXPECT_FALSE(ran);
}

}  // namespace

namespace {

using namespace zorvane::shell;

// The opener as the application registers it: the grants' scope decides, on
// the URL as parsed, and what is opened is that URL.
TEST(BridgeOpener, OpensOnlyUrlsInsideTheScope) {
  zorvane::fake::FakePlatform platform;
  auto config = std::make_shared<Config>();
  config->site_host = "zorvane.app";
  std::vector<std::unique_ptr<Service>> services;
  services.push_back(std::make_unique<OpenerService>());
  App app(platform, config, std::make_unique<StateRegistry>(), std::move(services), CommandTable{},
          nullptr);
  struct Case {
    std::string_view frame_url;
    std::string url;
    bool ok;
    std::string body;
    std::optional<std::string> opened;
  };
  // The URL is parsed and normalised before opening: a space becomes %20, the scheme and host are
  // lowercased and a trailing slash is added; file: and javascript: fall outside the scope and are
  // refused with the text the page sent; a page on another host is refused by the ACL before the
  // scope is checked.
  const std::vector<Case> cases = {
      {"https://zorvane.app/studio", "https://example.com/a b", true, "null",
       "https://example.com/a%20b"},
      {"https://zorvane.app/studio", "mailto:team@zorvane.app", true, "null",
       "mailto:team@zorvane.app"},
      {"zorvane-app://localhost/index.html", "HTTP://Example.com", true, "null",
       "http://example.com/"},
      {"https://zorvane.app/studio", "file:///etc/passwd", false,
       "Not allowed to open url file:///etc/passwd", std::nullopt},
      {"https://zorvane.app/studio", "javascript:alert(1)", false,
       "Not allowed to open url javascript:alert(1)", std::nullopt},
      {"https://example.com/", "https://example.com/", false,
       "Command plugin:opener|open_url not allowed by ACL", std::nullopt},
  };
  for (const auto& c : cases) {
    platform.opened_urls.clear();
    std::vector<std::pair<bool, std::string>> answers;
    PageCall call;
    call.window_label = "main";
    call.frame_url = std::string(c.frame_url);
    call.command = "plugin:opener|open_url";
    // The payload is built with Json, so the URL is escaped properly inside the JSON text.
    call.payload = Json{{"url", c.url}}.dump();
    call.reply = [&](bool ok, std::string body) { answers.emplace_back(ok, std::move(body)); };
    app.on_page_call(std::move(call));
    // Every case gets exactly one answer, given before on_page_call returns.
    ASSERT_EQ(answers.size(), 1u) << c.url;
    EXPECT_EQ(answers[0], std::make_pair(c.ok, c.body)) << c.url;
    // opened_urls holds the normalised URL, not the text the page sent.
    EXPECT_EQ(platform.opened_urls,
              c.opened ? std::vector<std::string>{*c.opened} : std::vector<std::string>{})
        << c.url;
  }
}

}  // namespace
