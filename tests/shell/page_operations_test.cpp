// The shell's page operations (message box, opener, notifications, events),
// called through the bridge from the site's page in the main window.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fake/fake_platform.h"
#include "shell/app.h"
#include "shell/services.h"

namespace {

using namespace zorvane::shell;
using Answers = std::vector<std::pair<bool, std::string>>;

// Builds an App with the dialog, notification and opener services over the fake platform; the
// status of init_services is ignored.
struct PageOps : ::testing::Test {
  PageOps() {
    auto config = std::make_shared<Config>();
    config->site_origin = "https://zorvane.app";
    config->site_host = "zorvane.app";
    std::vector<std::unique_ptr<Service>> services;
    services.push_back(std::make_unique<DialogService>());
    services.push_back(std::make_unique<NotificationService>());
    services.push_back(std::make_unique<OpenerService>());
    app = std::make_unique<App>(platform, config, std::make_unique<StateRegistry>(),
                                std::move(services), CommandTable{}, nullptr);
    (void)app->init_services();
  }

  // Starts a call; its answers (if any) collect in the returned list.
  std::shared_ptr<Answers> call(std::string command, std::string payload, bool bytes = false) {
    // A shared list is returned, so answers given later, for example after the user picks in a
    // message box, still reach the test.
    auto answers = std::make_shared<Answers>();
    PageCall c;
    c.window_label = "main";
    // The query and fragment do not stop the frame from counting as the site page.
    c.frame_url = "https://zorvane.app/studio?x=1#top";
    c.command = std::move(command);
    c.payload = std::move(payload);
    c.payload_is_bytes = bytes;
    c.reply = [answers](bool ok, std::string body) { answers->emplace_back(ok, std::move(body)); };
    app->on_page_call(std::move(c));
    return answers;
  }

  zorvane::fake::FakePlatform platform;
  std::unique_ptr<App> app;
};

// A missing buttons key means Ok; Ok and Yes answer true, while Cancel, No and a closed box answer
// false.
TEST_F(PageOps, MessageBoxAnswersOnceTheUserHasChosen) {
  struct Case {
    const char* payload;
    MessageButtons buttons;
    MessageChoice choice;
    const char* answer;
  };
  const Case cases[] = {
      {R"({"message":"Saved"})", MessageButtons::Ok, MessageChoice::Ok, "true"},
      {R"({"message":"Delete?","buttons":"OkCancel"})", MessageButtons::OkCancel, MessageChoice::Ok,
       "true"},
      {R"({"message":"Delete?","buttons":"OkCancel"})", MessageButtons::OkCancel,
       MessageChoice::Cancel, "false"},
      {R"({"message":"Delete?","buttons":"OkCancel"})", MessageButtons::OkCancel,
       MessageChoice::Closed, "false"},
      {R"({"message":"Go?","buttons":"YesNo"})", MessageButtons::YesNo, MessageChoice::Yes, "true"},
      {R"({"message":"Go?","buttons":"YesNo"})", MessageButtons::YesNo, MessageChoice::No, "false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    auto answers = call("plugin:dialog|message", c.payload);
    // Every pass finds exactly one box, so answering takes the waiting box off the fake's list.
    ASSERT_EQ(platform.message_boxes.size(), 1u);
    EXPECT_EQ(platform.message_boxes[0].first.buttons, c.buttons);
    EXPECT_TRUE(answers->empty());  // the page waits for the user
    platform.answer(c.choice);
    EXPECT_EQ(*answers, (Answers{{true, c.answer}}));
  }
}

TEST_F(PageOps, MessageBoxTakesTheDefaultsAndChecksItsArguments) {
  (void)call("plugin:dialog|message", R"({"message":"Hi","title":null})");
  ASSERT_EQ(platform.message_boxes.size(), 1u);
  const MessageBox& box = platform.message_boxes[0].first;
  EXPECT_EQ(box.message, "Hi");
  EXPECT_FALSE(box.title);
  EXPECT_EQ(box.kind, MessageKind::Info);

  const std::string invalid = "invalid args `{key}` for command `plugin:dialog|message`: ";
  auto with = [&](const char* key, std::string detail) {
    std::string text = invalid;
    // 5 is the length of "{key}", the placeholder that is replaced by the failing key.
    text.replace(text.find("{key}"), 5, key);
    return Answers{{false, text + detail}};
  };
  EXPECT_EQ(*call("plugin:dialog|message", "{}"),
            with("message", "command plugin:dialog|message missing required key message"));
  EXPECT_EQ(*call("plugin:dialog|message", R"({"message":3})"),
            with("message", "invalid type: integer `3`, expected a string"));
  EXPECT_EQ(*call("plugin:dialog|message", R"({"message":"x","kind":"loud"})"),
            with("kind", "unknown variant `loud`, expected one of `info`, `warning`, `error`"));
  // A bytes payload has no keys to read, so it is refused before any box appears.
  EXPECT_EQ(*call("plugin:dialog|message", "\x01\x02", true),
            with("message",
                 "command plugin:dialog|message expected a value for key message but the IPC "
                 "call used a bytes payload"));
  EXPECT_EQ(platform.message_boxes.size(), 1u);  // none of those showed a box
}

TEST_F(PageOps, AFailedBoxIsAnsweredWithItsError) {
  // When message_box fails, the call is answered at once with the fake's error text.
  platform.fail("message_box");
  EXPECT_EQ(*call("plugin:dialog|message", R"({"message":"x"})"),
            (Answers{{false, "message_box failed"}}));
}

TEST_F(PageOps, OpenerOpensOnlyUrlsInsideTheScope) {
  // https on the site's host and mailto are allowed, file: is refused with the URL echoed back,
  // and only the allowed URLs reach opened_urls, in order.
  EXPECT_EQ(*call("plugin:opener|open_url", R"({"url":"https://zorvane.app/help"})"),
            (Answers{{true, "null"}}));
  EXPECT_EQ(*call("plugin:opener|open_url", R"({"url":"mailto:team@zorvane.app"})"),
            (Answers{{true, "null"}}));
  EXPECT_EQ(*call("plugin:opener|open_url", R"({"url":"file:///etc/passwd"})"),
            (Answers{{false, "Not allowed to open url file:///etc/passwd"}}));
  EXPECT_EQ(platform.opened_urls,
            (std::vector<std::string>{"https://zorvane.app/help", "mailto:team@zorvane.app"}));
}

// A native listener and the page both subscribe; a page emit reaches the native handler with the
// payload written out again as JSON and is also recorded in platform.emitted.
TEST_F(PageOps, PageEventsGoThroughTheBus) {
  std::vector<std::string> heard;
  ASSERT_TRUE(app->listen("studio-saved", [&](std::string_view p) { heard.emplace_back(p); }).ok());

  auto id = call("plugin:event|listen", R"({"event":"studio-saved"})");
  ASSERT_EQ(id->size(), 1u);
  // listen answers with an id, and only its success is checked here.
  EXPECT_TRUE((*id)[0].first);
  EXPECT_EQ(*call("plugin:event|emit", R"({"event":"studio-saved","payload":{"id":4}})"),
            (Answers{{true, "null"}}));
  EXPECT_EQ(heard, (std::vector<std::string>{R"({"id":4})"}));
  EXPECT_EQ(platform.emitted.back(),
            (std::pair<std::string, std::string>{"studio-saved", R"({"id":4})"}));

  // listen and emit apply the same name rule, so a space or a dot is refused by either one.
  const Answers bad{
      {false, "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."}};
  EXPECT_EQ(*call("plugin:event|listen", R"({"event":"two words"})"), bad);
  EXPECT_EQ(*call("plugin:event|emit", R"({"event":"a.b"})"), bad);
}

TEST_F(PageOps, NotificationsNeedNoPrompt) {
  // request_permission answers "granted" without asking the user; notify reads title and body from
  // options and refuses options that are not an object.
  EXPECT_EQ(*call("plugin:notification|request_permission", "{}"),
            (Answers{{true, R"("granted")"}}));
  EXPECT_EQ(*call("plugin:notification|notify",
                  R"({"options":{"title":"Export done","body":"clip.mp4"}})"),
            (Answers{{true, "null"}}));
  ASSERT_EQ(platform.notifications.size(), 1u);
  EXPECT_EQ(platform.notifications[0].title, "Export done");
  EXPECT_EQ(platform.notifications[0].body, "clip.mp4");
  EXPECT_FALSE((*call("plugin:notification|notify", R"({"options":"x"})"))[0].first);
}

}  // namespace
