// What choosing a menu-bar item does, on the fake front end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/menu/menu.h"
#include "app/record_shortcut.h"
#include "app/settings.h"
#include "menu_fixture.h"

namespace {

using menu_test::Fixture;
using menu_test::Opener;
using menu_test::Window;
using menu_test::WindowIcon;
using namespace zorvane_desktop_lib::menu;

// The page scripts, as the site expects them, byte for byte.
const std::string kLanguagePrefix =
    "(function(l){var locales=['en','es','fr','de','ja','ko','zh-tw','tl'];var "
    "segs=window.location.pathname.split('/').filter(Boolean);if(segs.length&&locales.indexOf("
    "segs[0])!==-1)segs.shift();var base='/'+segs.join('/');var "
    "target=(l==='en')?base:('/'+l+(base==='/'?'':base));window.location.assign(target||'/');})('";
// The sign-out script posts to the logout endpoint and swallows its failure, then either way
// removes one local-storage key and goes to /login.
const std::string kSignOut =
    "fetch('/api/auth/logout',{method:'POST',credentials:'include'}).catch(function(){}).finally("
    "function(){try{localStorage.removeItem('user_profile_cache')}catch(e){}window.location."
    "assign('/login')})";

// One row: a menu id and the whole platform log expected after choosing it.
struct Choice {
  std::string id;
  std::vector<std::string> requests;  // the fake's log, in order
};

class MenuChoice : public testing::TestWithParam<Choice> {};

TEST_P(MenuChoice, ReachesThePlatformRequest) {
  Fixture f;
  ASSERT_TRUE(build_menu(*f.app).ok());
  // Drops the requests made while installing the menu, so only the choice's own requests are
  // compared.
  f.platform.log.clear();
  f.app->on_menu_event(GetParam().id);
  EXPECT_EQ(f.platform.log, GetParam().requests);
}

// The m ids are those build_menu numbers; the last rows cover ids outside that set, such as m63,
// one past the last item, and M0, which shows the match is case-sensitive.
INSTANTIATE_TEST_SUITE_P(
    EachVariant, MenuChoice,
    testing::Values(
        Choice{"m0", {"eval main window.location.assign('/about')"}},
        Choice{"m3", {"eval main window.location.assign('/download')"}},
        Choice{"m33", {"eval main window.location.assign('/modes/ghost-escape')"}},
        Choice{"m46", {"open_url " + std::string(zorvane_desktop_lib::community_urls().youtube)}},
        Choice{"m40", {"eval main " + kLanguagePrefix + "fr')"}},
        Choice{"m44", {"eval main " + kLanguagePrefix + "zh-tw')"}},
        Choice{"m10", {"is_fullscreen main", "set_fullscreen main on"}},
        Choice{"m11", {"eval main window.location.reload()"}}, Choice{"m12", {"set_zoom main 1"}},
        Choice{"m13", {"set_zoom main 1.1000000000000001"}},
        Choice{"m14", {"set_zoom main 0.90000000000000002"}},
        Choice{"m15", {"set_always_on_top main on"}}, Choice{"m7", {"emit record-toggle null"}},
        Choice{"m54", {"eval main " + kSignOut}},
        // Not menu-bar ids: nothing happens.
        Choice{"tray-open", {}}, Choice{"tray-quit", {}}, Choice{"m63", {}}, Choice{"M0", {}},
        Choice{"", {}}),
    [](const testing::TestParamInfo<Choice>& param) {
      // Test names may hold only letters, digits and underscores, so the empty id is named empty
      // and tray-open becomes tray_open.
      std::string name = param.param.id.empty() ? "empty" : param.param.id;
      for (char& c : name)
        if (c == '-') c = '_';
      return name;
    });

TEST(MenuDispatch, ScriptsComeFromTheEmbeddedFilesUnchanged) {
  // A language script is the shared prefix plus the code and a closing quote and parenthesis.
  EXPECT_EQ(language_script("ko"), kLanguagePrefix + "ko')");
  EXPECT_EQ(sign_out_script(), kSignOut);
}

TEST(MenuDispatch, ZoomInTwentyTimesReachesThreeThenActualSizeResets) {
  Fixture f;
  ASSERT_TRUE(build_menu(*f.app).ok());
  // Twenty zoom-in choices send twenty requests: the 19th carries the rounding drift and the 20th
  // is clamped to 3.
  for (int i = 0; i < 20; ++i) f.app->on_menu_event("m13");
  const auto zooms = f.platform.requests("set_zoom");
  ASSERT_EQ(zooms.size(), 20u);
  EXPECT_EQ(zooms[18], "set_zoom main 2.9000000000000017");
  EXPECT_EQ(zooms[19], "set_zoom main 3");
  // A 21st zoom-in leaves the window at 3, and m12 sets it back to 1.
  f.app->on_menu_event("m13");
  EXPECT_EQ(f.main().zoom, 3.0);
  f.app->on_menu_event("m12");
  EXPECT_EQ(f.main().zoom, 1.0);
}

TEST(MenuDispatch, ToggleRecordingEmitsOncePerChoiceToNativeListenersToo) {
  Fixture f;
  ASSERT_TRUE(build_menu(*f.app).ok());
  int heard = 0;
  // A native listener on the record-toggle event; each m7 choice must reach it once and also emit
  // once to the platform.
  ASSERT_TRUE(
      f.app->listen(zorvane_desktop_lib::kRecordToggleEvent, [&](std::string_view) { ++heard; })
          .ok());
  f.app->on_menu_event("m7");
  f.app->on_menu_event("m7");
  EXPECT_EQ(heard, 2);
  EXPECT_EQ(f.platform.emitted.size(), 2u);
}

TEST(MenuDispatch, ActsWithTheLockReleased) {
  // A listener that chooses another item while the first one runs would
  // deadlock if the look-up lock were still held.
  Fixture f;
  ASSERT_TRUE(build_menu(*f.app).ok());
  // From inside the m7 action, the listener makes a nested choice of m17; that choice can run only
  // if dispatch let go of the map lock before acting.
  ASSERT_TRUE(f.app
                  ->listen(zorvane_desktop_lib::kRecordToggleEvent,
                           [&](std::string_view) { handle_menu_event(*f.app, "m17"); })
                  .ok());
  f.app->on_menu_event("m7");
  // The nested navigation is the only eval, which shows it ran.
  EXPECT_EQ(f.platform.requests("eval"),
            std::vector<std::string>{"eval main window.location.assign('/studio')"});
}

TEST(MenuDispatch, FailuresOfTheActionAreDropped) {
  Fixture f;
  ASSERT_TRUE(build_menu(*f.app).ok());
  f.platform.log.clear();
  // From here on, every request kind used by the five choices fails.
  for (const char* op : {"open_url", "eval", "emit", "set_zoom"}) f.platform.fail(op);
  for (const char* id : {"m46", "m0", "m7", "m13", "m0"}) f.app->on_menu_event(id);
  // Each failure is dropped and the next choice still acts.
  EXPECT_TRUE(f.platform.opened_urls.empty());
  EXPECT_EQ(f.platform.log,
            (std::vector<std::string>{
                "open_url " + std::string(zorvane_desktop_lib::community_urls().youtube),
                "eval main window.location.assign('/about')", "emit record-toggle null",
                "set_zoom main 1.1000000000000001", "eval main window.location.assign('/about')"}));
}

TEST(MenuDispatch, WithoutAMainWindowOnlyStateChanges) {
  Fixture f(Window::Absent);
  ASSERT_TRUE(build_menu(*f.app).ok());
  f.platform.log.clear();
  // Only m13 changes state: it moves ZoomState to 1.1 with no window to send it to, while the
  // other ids need the window and send nothing.
  for (const char* id : {"m0", "m10", "m11", "m13", "m40", "m54"}) f.app->on_menu_event(id);
  EXPECT_TRUE(f.platform.log.empty());
  double factor = 0;
  ASSERT_TRUE(f.app->state<ZoomState>().lock().with([&](double& v) { factor = v; }));
  EXPECT_DOUBLE_EQ(factor, 1.1);
}

TEST(MenuDispatch, AnEmptyMapIgnoresEveryId) {
  Fixture f;
  // Registers an empty action map directly, without build_menu, so the state exists and every
  // look-up misses without dying.
  f.app->manage_shared(std::make_shared<MenuActions>(MenuActionMap{}));
  handle_menu_event(*f.app, "m0");
  handle_menu_event(*f.app, "m7");
  EXPECT_TRUE(f.platform.log.empty());
}

using MenuDispatchDeathTest = testing::Test;

TEST_F(MenuDispatchDeathTest, MissingStateIsFatalWithTheTypesFullName) {
  // The Fixture is built inside the death statement, so it lives only in the child process;
  // build_menu is never called, so MenuActions is missing.
  EXPECT_DEATH(
      {
        Fixture f;
        handle_menu_event(*f.app, "m0");
      },
      "zorvane_desktop_lib::menu::MenuActions");
}

TEST_F(MenuDispatchDeathTest, APoisonedLockIsFatal) {
  // Throwing inside with() poisons the MenuActions lock, and the next dispatch must die rather
  // than use the map.
  EXPECT_DEATH(
      {
        Fixture f;
        ASSERT_TRUE(build_menu(*f.app).ok());
        try {
          (void)f.app->state<MenuActions>().lock().with(
              [](MenuActionMap&) { throw std::runtime_error("holder failed"); });
        } catch (const std::runtime_error&) {
        }
        handle_menu_event(*f.app, "m0");
      },
      "menu actions poisoned");
}

// Opener::Missing leaves OpenerService out, so m46, which opens a URL, dies naming the opener
// type.
TEST_F(MenuDispatchDeathTest, OpeningAUrlWithoutTheOpenerIsFatal) {
  EXPECT_DEATH(
      {
        Fixture f(Window::Open, WindowIcon::Bundled, Opener::Missing);
        ASSERT_TRUE(build_menu(*f.app).ok());
        handle_menu_event(*f.app, "m46");
      },
      "zorvane::shell::Opener");
}

}  // namespace
