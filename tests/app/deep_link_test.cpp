// Links of the scheme, at a first launch (command line, through the URL
// parser) and from later launches (hand-over text, raw), against the fake.

#include <gtest/gtest.h>

#include <memory>

#include "app/deep_link.h"
#include "platform/fake/fake_platform.h"
#include "shell/app.h"
#include "shell/handover.h"
#include "shell/services.h"

namespace zorvane_desktop_lib {
namespace {

using namespace zorvane::shell;
using zorvane::fake::FakePlatform;
using zorvane::fake::FakeWindow;

// argv[0] used by every simulated launch.
constexpr const char* kExe = "/opt/zorvane/zorvane_desktop";

// One process of the program, cut down to the two services and the setup
// step's deep-link wiring.
struct Program {
  FakePlatform fake;
  std::unique_ptr<App> app;

  // Builds a config whose main window opens at "/login". It then runs init_services with a
  // single-instance service that calls handle_second_instance and a deep-link service for the
  // scheme "zorvane". With with_window false the window row exists but is not created.
  explicit Program(std::vector<std::string> argv, bool with_window = true) {
    fake.argv = std::move(argv);
    auto config = std::make_shared<Config>();
    config->identity.identifier = "app.zorvane.desktop";
    config->site_host = "zorvane.app";
    config->site_origin = "https://zorvane.app";
    WindowConfig main;
    main.label = "main";
    main.url = "https://zorvane.app/login";
    main.create = with_window;
    config->windows.push_back(main);
    std::vector<std::unique_ptr<Service>> services;
    services.push_back(std::make_unique<SingleInstanceService>(handle_second_instance));
    services.push_back(std::make_unique<DeepLinkService>(std::vector<std::string>{"zorvane"}));
    app = std::make_unique<App>(fake, config, std::make_unique<StateRegistry>(),
                                std::move(services), CommandTable{}, [](App& a) {
                                  wire_deep_links(a);
                                  return ok();
                                });
    EXPECT_TRUE(app->init_services().ok());
  }

  // A later launch with these arguments hands over while the loop runs.
  void hand_over(std::vector<std::string> args) {
    // The callback runs inside the loop, after earlier queued callbacks. By then the
    // single-instance service must have set handover_receiver. The text carries a working
    // directory and the arguments, and the empty lambda is the completion callback.
    fake.then([this, args](EventSink&) {
      ASSERT_TRUE(fake.handover_receiver);
      fake.handover_receiver(encode_handover("/home/user/somewhere", args), [] {});
    });
  }

  void run() { (void)app->run_loop(); }

  // The routes the main window's page was sent to.
  std::vector<std::string> navigations() const {
    std::vector<std::string> routes;
    const std::string prefix = "eval main window.location.assign('";
    for (const auto& line : fake.requests("eval"))
      if (line.starts_with(prefix)) routes.push_back(line.substr(prefix.size(), line.size() - prefix.size() - 2));
    return routes;
  }
  bool revealed() const {
    // Revealing means show, unminimize and set_focus were each requested at least once.
    return !fake.requests("show").empty() && !fake.requests("unminimize").empty() &&
           !fake.requests("set_focus").empty();
  }
};

struct LinkCase {
  const char* name;
  std::string link;
  std::vector<std::string> routes;  // empty: ignored
};

// Gives a route of exactly bytes bytes: "/" followed by bytes - 1 letters. For example,
// route_of(3) is "/aa".
std::string route_of(std::size_t bytes) { return "/" + std::string(bytes - 1, 'a'); }

TEST(DeepLinkTest, SecondLaunchRevealsAndForwardsRawLinks) {
  // Second-launch links arrive raw, without the URL parser. The host must be "p" in either case,
  // and the scheme must be lower case. Any character outside the allowed set drops the link. A
  // route of 2048 bytes passes but 2049 does not. A '|' inside one argument yields two links.
  const std::vector<LinkCase> cases = {
      {"studio", "zorvane://p/studio", {"/studio"}},
      {"root", "zorvane://p/", {"/"}},
      {"no slash", "zorvane://p", {}},
      {"other host", "zorvane://x/studio", {}},
      {"capital P keeps case", "zorvane://P/Studio", {"/Studio"}},
      {"upper-case scheme is not forwarded", "ZORVANE://p/studio", {}},
      {"space", "zorvane://p/a b", {}},
      {"non-ASCII", "zorvane://p/caf\xC3\xA9", {}},
      {"apostrophe", "zorvane://p/it's", {}},
      {"backslash", "zorvane://p/a\\b", {}},
      {"double quote", "zorvane://p/a\"b", {}},
      {"all allowed punctuation", "zorvane://p/a-_.~?=&%#+,/b", {"/a-_.~?=&%#+,/b"}},
      {"2048 bytes", "zorvane://p" + route_of(2048), {route_of(2048)}},
      {"2049 bytes", "zorvane://p" + route_of(2049), {}},
      {"a bar splits the argument", "zorvane://p/a|zorvane://p/b", {"/a", "/b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh Program per case keeps each case's request log separate.
    Program first({kExe});
    first.hand_over({kExe, c.link});
    first.run();
    // The window is revealed even when the link is dropped.
    EXPECT_TRUE(first.revealed());
    EXPECT_EQ(first.navigations(), c.routes);
  }
}

TEST(DeepLinkTest, SecondLaunchWithoutArgumentsOnlyReveals) {
  Program first({kExe});
  // Queued before the hand-over, so the window is minimised and unfocused first and the hand-over
  // must then restore it.
  first.fake.then([&](EventSink&) {
    first.fake.window("main")->minimized = true;
    first.fake.window("main")->focused = false;
  });
  first.hand_over({kExe});
  first.run();
  const FakeWindow* main = first.fake.window("main");
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->visible && !main->minimized && main->focused);
  EXPECT_TRUE(first.navigations().empty());
}

TEST(DeepLinkTest, FirstLaunchLinkGoesThroughTheParser) {
  // A first-launch link goes through the URL parser, which lowers the scheme and percent-encodes
  // spaces and non-ASCII bytes. Apostrophes, backslashes, a missing path slash, other schemes and
  // non-URLs still give no route.
  const std::vector<LinkCase> cases = {
      {"studio", "zorvane://p/studio", {"/studio"}},
      {"upper-case scheme is lowered", "ZORVANE://p/studio", {"/studio"}},
      {"capital P keeps case", "zorvane://P/Studio", {"/Studio"}},
      {"space is percent-encoded", "zorvane://p/a b", {"/a%20b"}},
      {"non-ASCII is percent-encoded", "zorvane://p/caf\xC3\xA9", {"/caf%C3%A9"}},
      {"apostrophe", "zorvane://p/it's", {}},
      {"backslash", "zorvane://p/a\\b", {}},
      {"no slash", "zorvane://p", {}},
      {"scheme not configured", "https://zorvane.app/studio", {}},
      {"not a URL", "p/studio", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Program first({kExe, c.link});
    first.run();
    EXPECT_EQ(first.navigations(), c.routes);
  }
}

TEST(DeepLinkTest, FirstLaunchRecordsAndAnnouncesTheLink) {
  Program first({kExe, "zorvane://p/studio"});
  // Both checks run before run_loop, so the recorded link and the single event come from
  // init_services alone.
  auto links = first.app->service<DeepLinkService>()->current_links();
  ASSERT_TRUE(links.ok());
  EXPECT_EQ(links.value(), std::vector<std::string>{"zorvane://p/studio"});
  ASSERT_EQ(first.fake.emitted.size(), 1u);
  EXPECT_EQ(first.fake.emitted[0].first, "deep-link://new-url");
  EXPECT_EQ(first.fake.emitted[0].second, R"(["zorvane://p/studio"])");
  first.run();
  // The announcement reached nobody; the setup step opened the link once.
  EXPECT_EQ(first.navigations(), std::vector<std::string>{"/studio"});
}

TEST(DeepLinkTest, FirstLaunchWithTwoArgumentsRecordsNothing) {
  // Only a command line with exactly one argument after the program path is taken as a link.
  Program first({kExe, "zorvane://p/studio", "--autostart"});
  EXPECT_TRUE(first.app->service<DeepLinkService>()->current_links().value().empty());
  EXPECT_TRUE(first.fake.emitted.empty());
  first.run();
  EXPECT_TRUE(first.navigations().empty());
}

TEST(DeepLinkTest, NewUrlEventPayloads) {
  // The event payload must be a JSON array of strings that all parse as URLs. One bad element
  // drops the whole batch, and other JSON shapes or an empty array give nothing. Parsed links are
  // normalised as on first launch.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {R"(["zorvane://p/a","zorvane://p/b"])", {"/a", "/b"}},
      {R"(["ZORVANE://p/a b"])", {"/a%20b"}},
      {R"(["zorvane://p/a", 5])", {}},
      {R"(["zorvane://p/a", "not a url"])", {}},
      {R"("zorvane://p/a")", {}},
      {R"({"url":"zorvane://p/a"})", {}},
      {R"([])", {}},
  };
  for (const auto& [payload, routes] : cases) {
    SCOPED_TRACE(payload);
    Program first({kExe});
    first.fake.then([&](EventSink&) {
      (void)first.app->events().emit(kNewUrlEvent, payload);
    });
    first.run();
    EXPECT_EQ(first.navigations(), routes);
  }
}

TEST(DeepLinkTest, LinkWithoutMainWindowChangesNothing) {
  // Without a main window, a handed-over link neither reveals anything nor navigates.
  Program first({kExe}, /*with_window=*/false);
  first.hand_over({kExe, "zorvane://p/studio"});
  first.run();
  EXPECT_TRUE(first.fake.requests("show").empty());
  EXPECT_TRUE(first.navigations().empty());
}

TEST(DeepLinkTest, SecondLaunchHandsOverItsCommandLineAndEnds) {
  FakePlatform fake;
  fake.argv = {kExe, "zorvane://p/studio"};
  fake.cwd = "/home/user";
  // The fake answers the claim with true, and the service then treats this process as a later
  // launch.
  fake.claim_answer = Result<bool>(true);
  auto config = std::make_shared<Config>();
  config->identity.identifier = "app.zorvane.desktop";
  std::vector<std::unique_ptr<Service>> services;
  services.push_back(std::make_unique<SingleInstanceService>(handle_second_instance));
  App app(fake, config, std::make_unique<StateRegistry>(), std::move(services), CommandTable{},
          nullptr);
  auto outcome = app.init_services();
  ASSERT_TRUE(outcome.ok());
  // A set value of 0, rather than nullopt, is what init_services returns when the process should
  // end without running the loop.
  EXPECT_EQ(outcome.value(), std::optional<int>(0));
  EXPECT_EQ(fake.requests("claim_single_instance"),
            std::vector<std::string>{"claim_single_instance app.zorvane.desktop"});
  ASSERT_EQ(fake.claimed_handovers.size(), 1u);
  EXPECT_EQ(fake.claimed_handovers[0],
            std::string("/home/user|/opt/zorvane/zorvane_desktop|zorvane://p/studio\0", 59));
}

}  // namespace
}  // namespace zorvane_desktop_lib
