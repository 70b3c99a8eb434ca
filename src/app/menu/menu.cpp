/*
 * Builds the menu bar as a tree of submenus and records, for each plain item, an id mapped to the
 * action that item triggers. build_menu installs the tree with the platform, then moves the map
 * into shared MenuActions state, which handle_menu_event reads on each click. A single MenuBuild
 * is threaded through every add_action_item call, so ids are handed out in the order the items are
 * added. Separators and standard items get no id, so none of them has an entry in the map.
 */
#include "app/menu/menu.h"

#include <memory>
#include <utility>

#include "app/settings.h"

namespace zorvane_desktop_lib::menu {

using zorvane::shell::App;
using zorvane::shell::MenuBar;
using zorvane::shell::MenuItem;
using zorvane::shell::StandardAction;
using zorvane::shell::Status;

void add_action_item(MenuBuild& build, MenuItem& submenu, std::string label, MenuAction action,
                     std::string_view accelerator) {
  // next_id is post-incremented, so the first item is "m0". In menu_tree, "About Zorvane" is m0
  // and "Settings" is m4. "Always on Top" is m15, because the Edit submenu adds only standard
  // items.
  std::string id = "m" + std::to_string(build.next_id++);
  // The ids come from a counter within one build, so each key is new and this inserts rather than
  // replaces.
  build.actions.insert_or_assign(id, std::move(action));
  // The map key above was copied from id, so moving id into the item here is its last use.
  submenu.items.push_back(MenuItem::plain(std::move(id), std::move(label), accelerator));
}

namespace {

void separator(MenuItem& submenu) {
  submenu.items.push_back(MenuItem::separator());
}
// A standard item is built from a StandardAction and no id, so it never gets an entry in the
// action map.
void standard(MenuItem& submenu, StandardAction action) {
  submenu.items.push_back(MenuItem::standard_item(action));
}

}  // namespace

MenuBar menu_tree(MenuBuild& b) {
  MenuBar bar;
  // Each finished submenu is moved into the bar, so the submenus appear in the bar in the order of
  // the add calls.
  const auto add = [&bar](MenuItem submenu) { bar.submenus.push_back(std::move(submenu)); };

  MenuItem app = MenuItem::submenu("Zorvane");
  // These routes are constants; navigate_main_window inserts them verbatim into a page script.
  add_action_item(b, app, "About Zorvane", Navigate{"/about"});
  add_action_item(b, app, "Zorvane by Tessaly Works", Navigate{"/zorvane"});
  add_action_item(b, app, "What's New", Navigate{"/updates"});
  add_action_item(b, app, "Check for Updates\u2026", Navigate{"/download"});
  separator(app);
  // This is the only shortcut in this submenu; the other items here take the empty default.
  add_action_item(b, app, "Settings", Navigate{"/settings"}, "CmdOrCtrl+,");
  separator(app);
  standard(app, StandardAction::Minimize);
  standard(app, StandardAction::Quit);
  add(std::move(app));

  MenuItem file = MenuItem::submenu("File");
  // Several items share a route ("/studio" appears three times in File), but each still gets its
  // own id and map entry.
  add_action_item(b, file, "New Project", Navigate{"/studio"}, "CmdOrCtrl+N");
  add_action_item(b, file, "Open Saves\u2026", Navigate{"/dashboard"}, "CmdOrCtrl+O");
  separator(file);
  // No menu shortcut: the system-wide recording shortcut is separate.
  add_action_item(b, file, "Start / Stop Recording", ToggleRecording{});
  add_action_item(b, file, "Record / Export Video", Navigate{"/studio"});
  add_action_item(b, file, "Import Audio or MIDI\u2026", Navigate{"/studio"});
  add(std::move(file));

  MenuItem edit = MenuItem::submenu("Edit");
  standard(edit, StandardAction::Undo);
  standard(edit, StandardAction::Redo);
  separator(edit);
  standard(edit, StandardAction::Cut);
  standard(edit, StandardAction::Copy);
  standard(edit, StandardAction::Paste);
  standard(edit, StandardAction::SelectAll);
  add(std::move(edit));

  MenuItem view = MenuItem::submenu("View");
  // The three Zoom items all go through step_zoom, which moves one shared ZoomState factor.
  add_action_item(b, view, "Toggle Full Screen", ToggleFullscreen{}, "F11");
  add_action_item(b, view, "Reload", Reload{}, "CmdOrCtrl+R");
  separator(view);
  add_action_item(b, view, "Actual Size", Zoom{ZoomStep::Reset}, "CmdOrCtrl+0");
  add_action_item(b, view, "Zoom In", Zoom{ZoomStep::In}, "CmdOrCtrl+Plus");
  add_action_item(b, view, "Zoom Out", Zoom{ZoomStep::Out}, "CmdOrCtrl+-");
  separator(view);
  add_action_item(b, view, "Always on Top", ToggleAlwaysOnTop{});
  add(std::move(view));

  MenuItem go = MenuItem::submenu("Go");
  add_action_item(b, go, "Home", Navigate{"/"});
  add_action_item(b, go, "Studio", Navigate{"/studio"});
  add_action_item(b, go, "My Saves", Navigate{"/dashboard"});
  add_action_item(b, go, "Pricing", Navigate{"/plans"});
  add_action_item(b, go, "How It Works", Navigate{"/how-it-works"});
  add_action_item(b, go, "Settings", Navigate{"/settings"});
  add(std::move(go));

  MenuItem tools = MenuItem::submenu("Tools");
  add_action_item(b, tools, "Ball Simulation", Navigate{"/ball-simulation"});
  add_action_item(b, tools, "Physics Video", Navigate{"/physics-video-generator"});
  add_action_item(b, tools, "Faceless Video", Navigate{"/faceless-video-generator"});
  add_action_item(b, tools, "Shorts Generator", Navigate{"/youtube-shorts-generator"});
  add_action_item(b, tools, "Music Ball Simulator", Navigate{"/music-ball-simulator"});
  add(std::move(tools));

  MenuItem modes = MenuItem::submenu("Modes");
  add_action_item(b, modes, "Spawner Mode", Navigate{"/modes/spawner"});
  add_action_item(b, modes, "Escape Mode", Navigate{"/modes/escape"});
  add_action_item(b, modes, "Rhythmic Mode", Navigate{"/modes/rhythmic"});
  add_action_item(b, modes, "Breaker Mode", Navigate{"/modes/breaker"});
  add_action_item(b, modes, "Drawer Mode", Navigate{"/modes/drawer"});
  add_action_item(b, modes, "Trail Mode", Navigate{"/modes/trail"});
  add_action_item(b, modes, "Ghost Escape", Navigate{"/modes/ghost-escape"});
  add_action_item(b, modes, "Spiral Mode", Navigate{"/modes/spiral"});
  add(std::move(modes));

  MenuItem learn = MenuItem::submenu("Learn");
  add_action_item(b, learn, "Blog", Navigate{"/blog"});
  add_action_item(b, learn, "Tutorials", Navigate{"/tutorials"});
  add_action_item(b, learn, "Updates", Navigate{"/updates"});
  add(std::move(learn));

  // Each language under its own name.
  MenuItem language = MenuItem::submenu("Language");
  // Each code is later inserted verbatim by language_script, so only these constant codes reach
  // the page.
  add_action_item(b, language, "English", SetLanguage{"en"});
  add_action_item(b, language, "Espa\u00f1ol", SetLanguage{"es"});
  add_action_item(b, language, "Fran\u00e7ais", SetLanguage{"fr"});
  add_action_item(b, language, "Deutsch", SetLanguage{"de"});
  add_action_item(b, language, "\u65e5\u672c\u8a9e", SetLanguage{"ja"});
  add_action_item(b, language, "\ud55c\uad6d\uc5b4", SetLanguage{"ko"});
  add_action_item(b, language, "\u7e41\u9ad4\u4e2d\u6587", SetLanguage{"zh-tw"});
  add_action_item(b, language, "Tagalog", SetLanguage{"tl"});
  add(std::move(language));

  // The URLs are read once per build and copied into owned strings, so every OpenUrl action stays
  // valid after urls goes out of scope.
  const CommunityUrls urls = community_urls();
  MenuItem community = MenuItem::submenu("Community");
  add_action_item(b, community, "YouTube", OpenUrl{std::string(urls.youtube)});
  add_action_item(b, community, "Instagram", OpenUrl{std::string(urls.instagram)});
  add_action_item(b, community, "TikTok", OpenUrl{std::string(urls.tiktok)});
  add_action_item(b, community, "Twitter / X", OpenUrl{std::string(urls.x)});
  add_action_item(b, community, "Threads", OpenUrl{std::string(urls.threads)});
  add(std::move(community));

  MenuItem account = MenuItem::submenu("Account");
  add_action_item(b, account, "Profile & Dashboard", Navigate{"/dashboard"});
  add_action_item(b, account, "Upgrade / Billing", Navigate{"/plans"});
  add_action_item(b, account, "Affiliate Program", Navigate{"/affiliate"});
  separator(account);
  // Sign Out runs sign_out_script in the page; it does not navigate.
  add_action_item(b, account, "Sign Out", SignOut{});
  add(std::move(account));

  MenuItem help = MenuItem::submenu("Help");
  add_action_item(b, help, "Help Center", Navigate{"/help"});
  add_action_item(b, help, "Keyboard Shortcuts", Navigate{"/help"});
  add_action_item(b, help, "FAQ", Navigate{"/faq"});
  add_action_item(b, help, "Contact / Report a Bug", Navigate{"/contact"});
  separator(help);
  add_action_item(b, help, "Privacy Policy", Navigate{"/privacy-policy"});
  add_action_item(b, help, "Terms of Service", Navigate{"/terms-of-service"});
  add_action_item(b, help, "Refund Policy", Navigate{"/refund-policy"});
  add_action_item(b, help, "Site Map", Navigate{"/sitemap"});
  add(std::move(help));

  return bar;
}

Status build_menu(App& app) {
  // The build is local to this call; only its action map outlives the call, by being moved into
  // shared state.
  MenuBuild build;
  const MenuBar bar = menu_tree(build);
  // The menu is installed first so that a failed install leaves neither MenuActions nor the event
  // handler registered, and nothing can dispatch against a missing map.
  if (Status installed = app.platform().set_app_menu(bar); !installed.ok()) return installed;
  app.manage_shared(std::make_shared<MenuActions>(std::move(build.actions)));
  // The handler captures nothing. It is given the App on each event and forwards the clicked id to
  // handle_menu_event.
  app.on_menu([](App& a, std::string_view id) { handle_menu_event(a, id); });
  return zorvane::shell::ok();
}

}  // namespace zorvane_desktop_lib::menu
