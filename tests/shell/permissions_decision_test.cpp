// The access decision against the compiled-in permission set, for the
// configured site host "zorvane.app" and the app shell at zorvane-app://localhost.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/permission_table.h"
#include "shell/permissions.h"

namespace {

using zorvane::shell::AccessDecision;
using zorvane::shell::Permissions;
namespace table = zorvane::shell::permission_table;

// These three caller URLs are reused across the tests: the site itself, one of its subdomains and
// a page inside the app shell. kCallers below runs through all three.
constexpr std::string_view kSite = "https://zorvane.app/login";
constexpr std::string_view kSubdomain = "https://studio.zorvane.app/";
constexpr std::string_view kShell = "zorvane-app://localhost/index.html";

// One instance, built on first use, serves every test. Its arguments are the site host and the app
// shell's origin, which are the two inputs the last tests vary on separate instances.
const Permissions& permissions() {
  static const Permissions p("zorvane.app", "zorvane-app://localhost");
  return p;
}

// Flattens a decision into one comparable string: the refusal text when refusal holds a value,
// otherwise "allowed". This lets a single EXPECT_EQ check both the verdict and the exact message.
std::string outcome(const AccessDecision& d) {
  return d.refusal ? *d.refusal : "allowed";
}

// One row of the table. label and main_frame default to the main window's top frame, so most rows
// set only the URL, the command and the expected result.
struct Case {
  const char* what;
  std::string_view url;
  std::string_view command;
  std::string expected;  // "allowed" or the refusal text
  std::string_view label = "main";
  bool main_frame = true;
};

// The refusal text embeds the command name, so rows for any other command spell out their own text
// instead of using this one.
const std::string kDenied = "Command prevent_sleep not allowed by ACL";

// Each row changes one input from the allowed baseline (main window, main frame, the https site
// URL, prevent_sleep). Taken together the rows show that subdomains at any depth are granted, that
// only https counts, that an explicit :443 equals no port, that userinfo is ignored, that the host
// is compared after lowercasing and percent-decoding, and that a trailing dot is refused.
TEST(PermissionsDecision, CallersByWindowFrameAndUrl) {
  const std::vector<Case> cases = {
      {"site login page", kSite, "prevent_sleep", "allowed"},
      {"another host", "https://example.com/login", "prevent_sleep", kDenied},
      {"https subdomain", kSubdomain, "prevent_sleep", "allowed"},
      {"deeper subdomain", "https://a.b.zorvane.app/x", "prevent_sleep", "allowed"},
      {"subdomain over http", "http://studio.zorvane.app/", "prevent_sleep", kDenied},
      {"site over http", "http://zorvane.app/login", "prevent_sleep", kDenied},
      {"query and fragment", "https://zorvane.app/login?next=%2Fstudio#top", "prevent_sleep",
       "allowed"},
      {"empty query and fragment", "https://zorvane.app/?#", "prevent_sleep", "allowed"},
      {"site host only in the query", "https://example.com/?u=https://zorvane.app/",
       "prevent_sleep", kDenied},
      {"site host only in the path", "https://example.com/zorvane.app/", "prevent_sleep", kDenied},
      // Look-alike hosts, decided as a browser compares origins.
      {"host with a suffix", "https://zorvane.app.evil.example/", "prevent_sleep", kDenied},
      {"no dot before the host", "https://evilzorvane.app/", "prevent_sleep", kDenied},
      {"subdomain of no dot", "https://x.evilzorvane.app/", "prevent_sleep", kDenied},
      {"other port", "https://zorvane.app:444/", "prevent_sleep", kDenied},
      {"default port written out", "https://zorvane.app:443/login", "prevent_sleep", "allowed"},
      {"userinfo", "https://user@zorvane.app/", "prevent_sleep", "allowed"},
      {"userinfo with password", "https://user:pw@zorvane.app/", "prevent_sleep", "allowed"},
      {"userinfo naming the site", "https://zorvane.app@evil.example/", "prevent_sleep", kDenied},
      {"upper case", "https://ZORVANE.App/Login", "prevent_sleep", "allowed"},
      {"percent-encoded dot", "https://zorvane%2Eapp/", "prevent_sleep", "allowed"},
      {"full-width letter", "https://\xEF\xBD\x9Aorvane.app/", "prevent_sleep", "allowed"},
      {"trailing dot", "https://zorvane.app./", "prevent_sleep", kDenied},
      {"subdomain, trailing dot", "https://studio.zorvane.app./", "prevent_sleep", kDenied},
      // What the front end reports besides the URL.
      {"other window", kSite, "prevent_sleep", kDenied, "settings"},
      {"label extending main", kSite, "prevent_sleep", kDenied, "main2"},
      {"inner frame on the site", kSite, "prevent_sleep", kDenied, "main", false},
      {"inner frame in the app shell", kShell, "prevent_sleep", kDenied, "main", false},
      {"no URL", "", "prevent_sleep", kDenied},
      {"unparsable URL", "https://zor vane.app/", "prevent_sleep", kDenied},
      {"about:blank", "about:blank", "prevent_sleep", kDenied},
      {"data URL", "data:text/html,<p>hi", "prevent_sleep", kDenied},
      {"file URL", "file:///tmp/zorvane.app", "prevent_sleep", kDenied},
      // The app shell.
      {"app shell, own command", kShell, "prevent_sleep", "allowed"},
      {"app shell, shell operation", kShell, "plugin:window|inner_size", "allowed"},
      {"app shell root", "zorvane-app://localhost", "prevent_sleep", "allowed"},
      {"other local host", "zorvane-app://other/index.html", "prevent_sleep", kDenied},
      {"local host as a prefix", "zorvane-app://localhost.evil/", "prevent_sleep", kDenied},
      {"local scheme, other port", "zorvane-app://localhost:8080/", "prevent_sleep", kDenied},
      {"plain http localhost", "http://localhost/index.html", "prevent_sleep", kDenied},
      // An unknown plain name: checked first for remote callers; the app
      // shell skips the check and the bridge then finds nothing.
      {"unknown command from the site", kSite, "no_such_command",
       "Command no_such_command not allowed by ACL"},
      {"unknown command from the app shell", kShell, "no_such_command", "allowed"},
      {"unknown shell operation from the app shell", kShell, "plugin:window|no_such",
       "Command plugin:window|no_such not allowed by ACL"},
  };
  // EXPECT rather than ASSERT, so every row is checked and reported in one run. The streamed
  // description and URL identify the failing row.
  for (const auto& c : cases) {
    const AccessDecision d = permissions().decide(c.label, c.url, c.main_frame, c.command);
    EXPECT_EQ(outcome(d), c.expected) << c.what << ": " << c.url;
  }
}

// The three contexts that are expected to receive every grant in the table.
const std::vector<std::string_view> kCallers = {kSite, kSubdomain, kShell};

// Every table entry, including the program's own plain commands, must be granted from the site, a
// subdomain and the app shell alike: 128 entries times 3 callers gives 384 checks.
TEST(PermissionsDecision, EveryListedOperationFromEveryContext) {
  for (std::string_view url : kCallers)
    for (const auto& op : table::kOperations)
      EXPECT_EQ(outcome(permissions().decide("main", url, true, op.name)), "allowed")
          << op.name << " from " << url;
}

// The counterpart of the previous test: names absent from the table are refused from all three
// callers, and the refusal repeats the command name verbatim.
TEST(PermissionsDecision, UnlistedOperationsAreRefusedFromEveryContext) {
  // The last group differs from listed names only by a trailing space, a capital letter or a
  // missing operation, so the lookup has to be exact and case-sensitive.
  const std::vector<std::string_view> refused = {
      // Deep links, window state, global shortcuts: nothing is granted.
      "plugin:deep-link|get_current", "plugin:deep-link|register", "plugin:deep-link|unregister",
      "plugin:deep-link|is_registered", "plugin:window-state|save_window_state",
      "plugin:window-state|restore_state", "plugin:window-state|filename",
      "plugin:global-shortcut|register", "plugin:global-shortcut|register_all",
      "plugin:global-shortcut|unregister", "plugin:global-shortcut|unregister_all",
      "plugin:global-shortcut|is_registered",
      // Window setters outside the list.
      "plugin:window|show", "plugin:window|hide", "plugin:window|close", "plugin:window|destroy",
      "plugin:window|create", "plugin:window|center", "plugin:window|set_size",
      "plugin:window|set_position", "plugin:window|set_fullscreen",
      "plugin:window|set_always_on_top", "plugin:window|set_always_on_bottom",
      "plugin:window|set_decorations", "plugin:window|set_icon", "plugin:window|set_progress_bar",
      "plugin:window|set_min_size", "plugin:window|set_resizable",
      // Web view, app, clipboard and opener calls outside the list.
      "plugin:webview|create_webview", "plugin:webview|set_webview_zoom", "plugin:webview|print",
      "plugin:app|app_show", "plugin:app|app_hide", "plugin:app|set_app_theme",
      "plugin:clipboard|read_image", "plugin:clipboard|write_html", "plugin:clipboard|clear",
      "plugin:opener|open_path",
      // Names that only resemble listed ones.
      "plugin:window|inner_size ", "plugin:Window|inner_size", "plugin:window|", "plugin:"};
  // The expected text is built from the command itself, so a refusal that altered or trimmed the
  // name would fail here.
  for (std::string_view url : kCallers)
    for (std::string_view command : refused)
      EXPECT_EQ(outcome(permissions().decide("main", url, true, command)),
                "Command " + std::string(command) + " not allowed by ACL")
          << command << " from " << url;
  // Plain names close to the program's own; the app shell is not checked for
  // plain names (the bridge then finds no such command).
  for (std::string_view command :
       {"", "Prevent_sleep", "prevent_sleep\n", " prevent_sleep", "PLUGIN:window|inner_size"})
    for (std::string_view url : {kSite, kSubdomain})
      EXPECT_EQ(outcome(permissions().decide("main", url, true, command)),
                "Command " + std::string(command) + " not allowed by ACL")
          << command << " from " << url;
}

// Counts the table's entries per area through each entry's area index, then checks the per-area
// totals, the overall total of 128 (the sum of the fifteen expected counts), and that each area's
// declared count agrees with the entries actually present.
TEST(PermissionsDecision, SetHoldsTheListedOperationsByArea) {
  const std::map<std::string_view, int> expected = {
      {"window", 34}, {"webview", 4},   {"app", 8},    {"event", 4},     {"menu", 22},
      {"tray", 12},   {"path", 8},      {"image", 5},  {"resources", 1}, {"notification", 16},
      {"dialog", 3},  {"clipboard", 2}, {"opener", 2}, {"autostart", 3}, {"commands", 4}};
  std::map<std::string_view, int> counted;
  for (const auto& op : table::kOperations) {
    // op.area is an index into kAreas, so every entry's area must be below kAreas.size().
    const std::string_view area = table::kAreas[op.area].name;
    ++counted[area];
    // Entries of the commands area are the program's own plain names and carry no plugin prefix.
    // Every other entry must be named plugin:<area>|…, e.g. an entry of area tray starts with
    // plugin:tray|.
    if (area == "commands")
      EXPECT_FALSE(op.name.starts_with("plugin:")) << op.name;
    else
      EXPECT_TRUE(op.name.starts_with("plugin:" + std::string(area) + "|")) << op.name;
  }
  // Comparing whole maps also catches an area that the expected list lacks, because it shows up as
  // an extra key in counted.
  EXPECT_EQ(counted, expected);
  EXPECT_EQ(table::kOperations.size(), 128u);
  // counted[area.name] inserts a zero for an area with no entries, so an area declared but never
  // used passes only if its declared count is 0.
  for (const auto& area : table::kAreas) EXPECT_EQ(counted[area.name], area.count) << area.name;
}

// Pins by name the operations page scripts call, independently of how the table is laid out, from
// the site's main window and main frame.
TEST(PermissionsDecision, NamesThePageScriptsUse) {
  for (std::string_view name :
       {"plugin:dialog|message", "plugin:opener|open_url", "plugin:notification|notify",
        "plugin:notification|request_permission", "plugin:notification|is_permission_granted",
        "plugin:event|listen", "plugin:event|unlisten", "plugin:event|emit",
        "plugin:autostart|enable", "plugin:autostart|disable", "plugin:autostart|is_enabled",
        "set_export_progress", "clear_export_progress", "prevent_sleep", "allow_sleep"})
    EXPECT_EQ(outcome(permissions().decide("main", kSite, true, name)), "allowed") << name;
}

// Only the opener's two operations carry a scope, and it is the same from every caller. Vector
// equality is order-sensitive, so reordering the patterns would also fail here.
TEST(PermissionsDecision, OnlyTheOpenerCarriesAScope) {
  const std::vector<std::string_view> opener = {"mailto:*", "tel:*", "http://*", "https://*"};
  for (std::string_view url : kCallers) {
    EXPECT_EQ(permissions().decide("main", url, true, "plugin:opener|open_url").scope, opener);
    EXPECT_EQ(permissions().decide("main", url, true, "plugin:opener|reveal_item_in_dir").scope,
              opener);
    EXPECT_TRUE(permissions().decide("main", url, true, "plugin:dialog|message").scope.empty());
    EXPECT_TRUE(permissions().decide("main", url, true, "prevent_sleep").scope.empty());
  }
}

TEST(PermissionsDecision, OpenerScopeChecksTheParsedUrl) {
  const zorvane::shell::Scope scope = {"mailto:*", "tel:*", "http://*", "https://*"};
  struct UrlCase {
    std::string_view url;
    // Holds the expected normalised URL, or nullopt for a refusal.
    std::optional<std::string> opened;
  };
  const std::vector<UrlCase> cases = {
      {"https://example.com/page?q=1", "https://example.com/page?q=1"},
      {"mailto:team@zorvane.app", "mailto:team@zorvane.app"},
      {"tel:+15551234", "tel:+15551234"},
      {"http://example.com", "http://example.com/"},
      {"HTTPS://Example.COM", "https://example.com/"},
      {"  https://example.com/ ", "https://example.com/"},
      {"file:///etc/passwd", std::nullopt},
      {"FILE:///C:/Windows/notepad.exe", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"ftp://example.com/", std::nullopt},
      {"zorvane://p/studio", std::nullopt},
      {"https://", std::nullopt},
      {"not a url", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(zorvane::shell::url_in_scope(scope, c.url), c.opened) << c.url;
  // An empty scope refuses everything, even a URL that every pattern above would accept.
  EXPECT_EQ(zorvane::shell::url_in_scope({}, "https://example.com/"), std::nullopt);
}

// Two patterns are built from the one site host: the host itself and any subdomain of it. Both are
// https only, with the default port and any path. Each of the eight components, 0 through 7, must
// report that it needs no regular-expression engine.
TEST(PermissionsDecision, RemotePatternsMatchWithoutARegexEngine) {
  ASSERT_EQ(permissions().remote_patterns().size(), 2u);
  for (const auto& pattern : permissions().remote_patterns()) {
    EXPECT_EQ(pattern.protocol(), "https");
    // An empty port pattern is consistent with the table above, where :443 was allowed and :444
    // refused.
    EXPECT_EQ(pattern.port(), "");
    EXPECT_EQ(pattern.pathname(), "*");
    for (std::size_t i = 0; i < 8; ++i)
      EXPECT_FALSE(pattern.component(i).uses_regexp_engine()) << i;
  }
  // The order is fixed: the bare host first, then the subdomain wildcard.
  EXPECT_EQ(permissions().remote_patterns()[0].hostname(), "zorvane.app");
  EXPECT_EQ(permissions().remote_patterns()[1].hostname(), "*.zorvane.app");
}

// The grants are the same; which callers receive them follows the two constructor arguments.
TEST(PermissionsDecision, SiteHostAndLocalOriginComeFromTheCaller) {
  // Another configured host moves every remote grant with it.
  const Permissions staging("staging.example.org", "zorvane-app://localhost");
  EXPECT_EQ(
      outcome(staging.decide("main", "https://staging.example.org/login", true, "prevent_sleep")),
      "allowed");
  EXPECT_EQ(
      outcome(staging.decide("main", "https://a.staging.example.org/", true, "prevent_sleep")),
      "allowed");
  EXPECT_EQ(outcome(staging.decide("main", kSite, true, "prevent_sleep")), kDenied);
  // No site host: no remote grant at all (not a pattern of "https://*.").
  const Permissions no_host("", "zorvane-app://localhost");
  // An empty host yields no pattern at all, so even odd hosts such as a bare trailing dot get
  // nothing.
  EXPECT_TRUE(no_host.remote_patterns().empty());
  for (std::string_view url : {"https://evil./", "https://zorvane.app/", "https://x/"})
    EXPECT_EQ(outcome(no_host.decide("main", url, true, "prevent_sleep")), kDenied) << url;
  // No local origin: nothing is local.
  const Permissions no_shell("zorvane.app", "");
  // With an empty local origin the app shell's URL is refused like any other unknown scheme, and
  // an empty URL does not match the empty origin either.
  EXPECT_EQ(outcome(no_shell.decide("main", kShell, true, "prevent_sleep")), kDenied);
  EXPECT_EQ(outcome(no_shell.decide("main", "", true, "prevent_sleep")), kDenied);
}

// glob_match matches the whole string: * spans any run of characters, including none, and ?
// matches one character. "a*b*c" fails against "aXcYb" because no c follows the last b.
TEST(PermissionsDecision, WindowGlobs) {
  using zorvane::shell::glob_match;
  struct GlobCase {
    std::string_view glob, text;
    bool match;
  };
  for (const auto& c : std::vector<GlobCase>{{"main", "main", true},
                                             {"main", "mains", false},
                                             {"main", "", false},
                                             {"*", "", true},
                                             {"m*n", "main", true},
                                             {"m*n", "mainx", false},
                                             {"*.zorvane.app", "a.b.zorvane.app", true},
                                             {"ma?n", "main", true},
                                             {"a*b*c", "aXbYbZc", true},
                                             {"a*b*c", "aXcYb", false}})
    EXPECT_EQ(glob_match(c.glob, c.text), c.match) << c.glob << " / " << c.text;
}

}  // namespace
