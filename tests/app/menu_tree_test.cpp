// The menu bar as built and installed: its tree, its actions, its shortcuts,
// and what a failed installation leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/menu/menu.h"
#include "app/run.h"
#include "app/settings.h"
#include "menu_fixture.h"

namespace {

using menu_test::Fixture;
using zorvane::shell::Accelerator;
using zorvane::shell::kAlt;
using zorvane::shell::kControl;
using zorvane::shell::kShift;
using zorvane::shell::MenuItem;
using zorvane::shell::MenuItemKind;
using zorvane::shell::parse_accelerator;
using zorvane::shell::StandardAction;
using namespace zorvane_desktop_lib::menu;

// Every item of the installed menu bar, depth first.
std::vector<const MenuItem*> flatten(const zorvane::shell::MenuBar& bar) {
  // Gathers the direct items of each top-level submenu in order, one level deep; the pointers
  // point into bar and last only while it is unchanged.
  std::vector<const MenuItem*> out;
  for (const auto& submenu : bar.submenus)
    for (const auto& item : submenu.items) out.push_back(&item);
  return out;
}

// Returns the first Plain item with the id, or nullptr; separators, standard items and submenus
// never match.
const MenuItem* find_item(const zorvane::shell::MenuBar& bar, const std::string& id) {
  for (const MenuItem* item : flatten(bar))
    if (item->kind == MenuItemKind::Plain && item->id == id) return item;
  return nullptr;
}

MenuActionMap installed_actions(Fixture& f) {
  // Copies the map under the lock so later checks run without holding it; EXPECT_TRUE checks that
  // with() reported success.
  MenuActionMap copy;
  EXPECT_TRUE(f.app->state<MenuActions>().lock().with([&](const MenuActionMap& m) { copy = m; }));
  return copy;
}

class BuiltMenu : public testing::Test {
 protected:
  void SetUp() override {
    // An ASSERT in SetUp stops the test before its body if building or installing fails; the fake
    // keeps the installed bar in app_menu.
    ASSERT_TRUE(build_menu(*f.app).ok());
    ASSERT_TRUE(f.platform.app_menu.has_value());
  }
  const zorvane::shell::MenuBar& bar() { return *f.platform.app_menu; }
  Fixture f;
};

TEST_F(BuiltMenu, InstallsTwelveSubmenusInOrder) {
  std::vector<std::string> labels;
  for (const auto& submenu : bar().submenus) {
    EXPECT_EQ(submenu.kind, MenuItemKind::Submenu);
    labels.push_back(submenu.label);
  }
  // Exactly twelve submenus, in this order, installed by a single set_app_menu request.
  EXPECT_EQ(labels,
            (std::vector<std::string>{"Zorvane", "File", "Edit", "View", "Go", "Tools", "Modes",
                                      "Learn", "Language", "Community", "Account", "Help"}));
  EXPECT_EQ(f.platform.requests("set_app_menu").size(), 1u);
}

TEST_F(BuiltMenu, NumbersThePlainItemsM0ToM62InOrderAndMapsEachOne) {
  std::vector<std::string> ids;
  for (const MenuItem* item : flatten(bar()))
    if (item->kind == MenuItemKind::Plain) ids.push_back(item->id);
  // Plain items are numbered m0 to m62 in walk order, 63 in all, and the action map has one entry
  // for each id and no others.
  ASSERT_EQ(ids.size(), 63u);
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], "m" + std::to_string(i));

  const MenuActionMap actions = installed_actions(f);
  EXPECT_EQ(actions.size(), 63u);
  for (const auto& id : ids) EXPECT_TRUE(actions.contains(id)) << id;
  EXPECT_EQ(actions.at("m7"), MenuAction(ToggleRecording{}));
  EXPECT_EQ(actions.at("m12"), MenuAction(Zoom{ZoomStep::Reset}));
  EXPECT_EQ(actions.at("m54"), MenuAction(SignOut{}));
  // Edit holds only standard items, so View starts at m10.
  EXPECT_EQ(bar().submenus[3].items.front().id, "m10");
}

TEST_F(BuiltMenu, CommunityItemsOpenTheConfiguredProfiles) {
  const auto urls = zorvane_desktop_lib::community_urls();
  const MenuActionMap actions = installed_actions(f);
  const std::vector<std::pair<std::string, std::string_view>> cases{{"m46", urls.youtube},
                                                                    {"m47", urls.instagram},
                                                                    {"m48", urls.tiktok},
                                                                    {"m49", urls.x},
                                                                    {"m50", urls.threads}};
  // Each Community item maps to an OpenUrl holding a copy of the configured URL.
  for (const auto& [id, url] : cases)
    EXPECT_EQ(actions.at(id), MenuAction(OpenUrl{std::string(url)})) << id;
}

TEST_F(BuiltMenu, LabelsAreHandedOverExactly) {
  // Labels are written as escaped UTF-8 bytes and must arrive byte for byte; the m40 literal is
  // split after its escapes because a hex escape keeps consuming hex digits, and the next letter,
  // a, is one.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"m3", "Check for Updates\xE2\x80\xA6"},
      {"m6", "Open Saves\xE2\x80\xA6"},
      {"m9", "Import Audio or MIDI\xE2\x80\xA6"},
      {"m39", "Espa\xC3\xB1ol"},
      {"m40",
       "Fran\xC3\xA7"
       "ais"},
      {"m42", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
      {"m43", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4"},
      {"m44", "\xE7\xB9\x81\xE9\xAB\x94\xE4\xB8\xAD\xE6\x96\x87"},
      {"m51", "Profile & Dashboard"},
  };
  for (const auto& [id, label] : cases) {
    const MenuItem* item = find_item(bar(), id);
    ASSERT_NE(item, nullptr) << id;
    EXPECT_EQ(item->label, label) << id;
  }
}

TEST_F(BuiltMenu, OnlyTheEightShortcutItemsCarryShortcuts) {
  struct Case {
    std::string id, text;
    Accelerator parsed;
  };
  // CmdOrCtrl becomes the Control modifier, and keys are normalised: the comma to Comma, letters
  // to the KeyN form, digits to the Digit0 form, and plus and minus to Plus and Minus; the
  // original text is kept beside the parsed form.
  const std::vector<Case> cases{
      {"m4", "CmdOrCtrl+,", {kControl, "Comma"}},    {"m5", "CmdOrCtrl+N", {kControl, "KeyN"}},
      {"m6", "CmdOrCtrl+O", {kControl, "KeyO"}},     {"m10", "F11", {0, "F11"}},
      {"m11", "CmdOrCtrl+R", {kControl, "KeyR"}},    {"m12", "CmdOrCtrl+0", {kControl, "Digit0"}},
      {"m13", "CmdOrCtrl+Plus", {kControl, "Plus"}}, {"m14", "CmdOrCtrl+-", {kControl, "Minus"}},
  };
  // Counts every Plain item with a parsed shortcut; the count must equal the eight cases, so no
  // other item carries one.
  std::size_t with_shortcut = 0;
  for (const MenuItem* item : flatten(bar()))
    if (item->kind == MenuItemKind::Plain && item->accelerator) ++with_shortcut;
  EXPECT_EQ(with_shortcut, cases.size());
  for (const auto& c : cases) {
    const MenuItem* item = find_item(bar(), c.id);
    ASSERT_NE(item, nullptr) << c.id;
    EXPECT_EQ(item->accelerator_text, c.text) << c.id;
    EXPECT_EQ(item->accelerator, c.parsed) << c.id;
  }
}

TEST_F(BuiltMenu, StandardItemsAreWhereTheyBelong) {
  const auto standard_actions = [](const MenuItem& submenu) {
    std::vector<StandardAction> out;
    for (const auto& item : submenu.items)
      if (item.kind == MenuItemKind::Standard) out.push_back(item.standard);
    return out;
  };
  EXPECT_EQ(standard_actions(bar().submenus[0]),
            (std::vector<StandardAction>{StandardAction::Minimize, StandardAction::Quit}));
  // Edit holds seven items: a separator at index 2, after Undo and Redo, and six standard actions.
  const auto& edit = bar().submenus[2].items;
  ASSERT_EQ(edit.size(), 7u);
  EXPECT_EQ(edit[2].kind, MenuItemKind::Separator);
  EXPECT_EQ(standard_actions(bar().submenus[2]),
            (std::vector<StandardAction>{StandardAction::Undo, StandardAction::Redo,
                                         StandardAction::Cut, StandardAction::Copy,
                                         StandardAction::Paste, StandardAction::SelectAll}));
  // From View onward, index 3, no submenu holds a standard item.
  for (std::size_t i = 3; i < bar().submenus.size(); ++i)
    EXPECT_TRUE(standard_actions(bar().submenus[i]).empty()) << bar().submenus[i].label;
}

TEST(StandardItem, CarriesTheFacilitysOwnLabelAndShortcut) {
  struct Case {
    StandardAction action;
    std::string label;
    std::optional<Accelerator> shortcut;
  };
  // Standard labels keep their ampersand mnemonic markers, and Quit has no shortcut.
  const std::vector<Case> cases{
      {StandardAction::Undo, "Undo", Accelerator{kControl, "KeyZ"}},
      {StandardAction::Redo, "Redo", Accelerator{kControl, "KeyY"}},
      {StandardAction::Cut, "Cu&t", Accelerator{kControl, "KeyX"}},
      {StandardAction::Copy, "&Copy", Accelerator{kControl, "KeyC"}},
      {StandardAction::Paste, "&Paste", Accelerator{kControl, "KeyV"}},
      {StandardAction::SelectAll, "Select &All", Accelerator{kControl, "KeyA"}},
      {StandardAction::Minimize, "&Minimize", Accelerator{kControl, "KeyM"}},
      {StandardAction::Quit, "&Exit", std::nullopt},
  };
  for (const auto& c : cases) {
    const MenuItem item = MenuItem::standard_item(c.action);
    EXPECT_EQ(item.label, c.label);
    EXPECT_EQ(item.accelerator, c.shortcut) << c.label;
    // Standard items get no id, which is why they take no m number.
    EXPECT_TRUE(item.id.empty());
  }
}

TEST(Accelerator, ParsesTheTextualForm) {
  struct Case {
    std::string text;
    std::optional<Accelerator> parsed;
  };
  // Modifier names ignore case and order and accept CommandOrControl; function keys run only from
  // F1 to F24 with no leading zero; Ctrl++ is refused although CmdOrCtrl+Plus is accepted; and an
  // empty key, an unknown modifier, a two-letter key or a non-ASCII key all give no shortcut.
  const std::vector<Case> cases{
      {"CmdOrCtrl+,", Accelerator{kControl, "Comma"}},
      {"F11", Accelerator{0, "F11"}},
      {"CmdOrCtrl+Plus", Accelerator{kControl, "Plus"}},
      {"CmdOrCtrl+-", Accelerator{kControl, "Minus"}},
      {"CmdOrCtrl+0", Accelerator{kControl, "Digit0"}},
      {"cmdorctrl+n", Accelerator{kControl, "KeyN"}},
      {"Shift+Alt+K", Accelerator{kShift | kAlt, "KeyK"}},
      {"CommandOrControl+Shift+Escape", Accelerator{kControl | kShift, "Escape"}},
      {"F24", Accelerator{0, "F24"}},
      // Unreadable: no shortcut.
      {"", std::nullopt},
      {"CmdOrCtrl", std::nullopt},
      {"CmdOrCtrl+", std::nullopt},
      {"Ctrl++", std::nullopt},
      {"Hyper+K", std::nullopt},
      {"Ctrl+NN", std::nullopt},
      {"F0", std::nullopt},
      {"F25", std::nullopt},
      {"F011", std::nullopt},
      {"Ctrl+\xC3\xA9", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_accelerator(c.text), c.parsed) << c.text;
}

TEST(Accelerator, DisplayText) {
  // The display form names the modifier Ctrl and shows the bare key: Comma as a comma, Plus as +,
  // Digit0 as 0, KeyR as R; with two modifiers, Ctrl comes before Shift.
  EXPECT_EQ((Accelerator{kControl, "Comma"}.display_text()), "Ctrl+,");
  EXPECT_EQ((Accelerator{kControl, "Plus"}.display_text()), "Ctrl++");
  EXPECT_EQ((Accelerator{kControl, "Minus"}.display_text()), "Ctrl+-");
  EXPECT_EQ((Accelerator{kControl, "Digit0"}.display_text()), "Ctrl+0");
  EXPECT_EQ((Accelerator{0, "F11"}.display_text()), "F11");
  EXPECT_EQ((Accelerator{kControl | kShift, "KeyR"}.display_text()), "Ctrl+Shift+R");
}

TEST(AddActionItem, AnUnreadableShortcutLeavesTheItemWithoutOne) {
  MenuBuild build;
  MenuItem submenu = MenuItem::submenu("Test");
  // The unreadable shortcut text is kept but no accelerator is parsed; ids come from a counter in
  // build, so the two calls give m0 and m1, and both actions are recorded.
  add_action_item(build, submenu, "Odd", Reload{}, "CmdOrCtrl+Nope");
  add_action_item(build, submenu, "Plain", Reload{});
  ASSERT_EQ(submenu.items.size(), 2u);
  EXPECT_EQ(submenu.items[0].id, "m0");
  EXPECT_EQ(submenu.items[0].accelerator_text, "CmdOrCtrl+Nope");
  EXPECT_FALSE(submenu.items[0].accelerator.has_value());
  EXPECT_EQ(submenu.items[1].id, "m1");
  EXPECT_EQ(build.actions.size(), 2u);
}

TEST(BuildMenu, AFailedInstallRegistersNothing) {
  Fixture f;
  f.platform.fail("set_app_menu");
  // set_app_menu fails, so build_menu returns that error and registers no MenuActions state.
  const auto built = build_menu(*f.app);
  ASSERT_FALSE(built.ok());
  EXPECT_EQ(built.error().message, "set_app_menu failed");
  EXPECT_EQ(f.app->try_state<MenuActions>(), nullptr);
  // No handler either: a menu event reaches nothing.
  f.app->on_menu_event("m7");
  EXPECT_TRUE(f.platform.emitted.empty());
}

TEST(BuildMenu, AFailedInstallFailsSetupBeforeTheTray) {
  zorvane::fake::FakePlatform platform;
  platform.fail("set_app_menu");
  zorvane_desktop_lib::RunOptions options;
  options.make_config = [] {
    return zorvane::shell::Result<zorvane::shell::Config>(menu_test::small_config());
  };
  testing::internal::CaptureStderr();
  // run() reports the setup failure as status 1 with one stderr line naming the failed request; no
  // tray or shortcut request follows, so setup stopped at the menu.
  const int status = zorvane_desktop_lib::run(platform, options);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err, "Failed to setup app: error encountered during setup hook: set_app_menu failed\n");
  EXPECT_TRUE(platform.requests("create_tray").empty());
  EXPECT_TRUE(platform.requests("register_shortcut").empty());
}

}  // namespace
