// URL patterns: the permission-set shapes the client relies on, the part-list matcher's
// backtracking order, and construction errors.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "url/pattern_matcher.h"
#include "url/url_pattern.h"

namespace {

using zorvane::url::UrlPattern;
using zorvane::url::UrlPatternError;
using zorvane::url::UrlPatternInit;
using zorvane::url::UrlPatternOptions;
namespace pattern = zorvane::url::pattern;

// Patterns of fixed text, "*" and ":name" must never need the regular-expression engine.
TEST(UrlPattern, PermissionPatternsMatchWithoutRegexpEngine) {
  struct Case {
    const char* pattern;
    const char* url;
    bool matches;
  };
  // With an exact host, the pattern rejects other schemes, non-default ports, subdomains and
  // look-alike suffixes, while an upper-case host and the explicit default port 443 still match.
  // "*." needs at least one label before the dot, and ":sub" does not span the dot in a.b.
  const Case cases[] = {
      {"https://zorvane.app", "https://zorvane.app/", true},
      {"https://zorvane.app", "https://zorvane.app/docs/a?q=1#top", true},
      {"https://zorvane.app", "https://ZORVANE.app:443/", true},
      {"https://zorvane.app", "https://zorvane.app:8443/", false},
      {"https://zorvane.app", "http://zorvane.app/", false},
      {"https://zorvane.app", "https://docs.zorvane.app/", false},
      {"https://zorvane.app", "https://zorvane.app.evil.example/", false},
      {"https://*.zorvane.app", "https://docs.zorvane.app/", true},
      {"https://*.zorvane.app", "https://a.b.zorvane.app/x", true},
      {"https://*.zorvane.app", "https://zorvane.app/", false},
      {"https://*.zorvane.app", "https://evilzorvane.app/", false},
      {"https://*.zorvane.app", "https://docs.zorvane.app.evil.example/", false},
      {"https://:sub.zorvane.app/*", "https://a.b.zorvane.app/", false},
      {"https://zorvane.app/docs/:page", "https://zorvane.app/docs/intro", true},
      {"https://zorvane.app/docs/:page", "https://zorvane.app/docs/a/b", false},
      {"https://zorvane.app/files/*", "https://zorvane.app/files/a/b.png", true},
      {"https://zorvane.app/files/*", "https://zorvane.app/filesystem", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " on " + c.url);
    // Wrapping the literal in std::string selects the string constructor rather than the init one.
    const UrlPattern p(std::string(c.pattern));
    // Every component is checked, including the ones the pattern leaves unwritten.
    for (std::size_t i = 0; i < UrlPattern::kComponentNames.size(); ++i) {
      EXPECT_FALSE(p.component(i).uses_regexp_engine()) << UrlPattern::kComponentNames[i];
    }
    EXPECT_EQ(p.test(std::string(c.url)), c.matches);
  }
}

TEST(UrlPattern, WildcardHostGroupAndNamedPathGroup) {
  const UrlPattern p(std::string("https://*.zorvane.app/docs/:page"));
  const auto result = p.exec(std::string("https://help.zorvane.app/docs/start"));
  ASSERT_TRUE(result);
  using Groups = std::vector<std::pair<std::string, std::optional<std::string>>>;
  // The unnamed "*" group is keyed "0", while the named group keeps its own name.
  EXPECT_EQ(result->hostname.groups, (Groups{{"0", "help"}}));
  EXPECT_EQ(result->pathname.groups, (Groups{{"page", "start"}}));
  EXPECT_EQ(result->pathname.input, "/docs/start");
}

TEST(UrlPattern, CustomRegexpGroupUsesTheEngine) {
  // The \d+ group sends only the pathname (component 5) to the engine; the hostname (component 3)
  // stays on the fast path.
  const UrlPattern p(std::string("https://zorvane.app/item/:id(\\d+)"));
  EXPECT_TRUE(p.component(5).uses_regexp_engine());
  EXPECT_FALSE(p.component(3).uses_regexp_engine());
  EXPECT_TRUE(p.test(std::string("https://zorvane.app/item/42")));
  EXPECT_FALSE(p.test(std::string("https://zorvane.app/item/x42")));
}

TEST(UrlPattern, IgnoreCase) {
  // The same pattern is built without options and rejects the upper-case path, which shows the
  // option is what makes the first pattern match.
  const UrlPattern p(std::string("https://zorvane.app/Docs/*"), UrlPatternOptions{true});
  EXPECT_TRUE(p.test(std::string("https://zorvane.app/DOCS/x")));
  EXPECT_FALSE(UrlPattern(std::string("https://zorvane.app/Docs/*"))
                   .test(std::string("https://zorvane.app/DOCS/x")));
}

// Groups from the part-list matcher, in the order the equivalent JavaScript regular expression
// would try its alternatives; each case also runs through PCRE2 and must agree.
TEST(UrlPatternMatcher, BacktrackingOrderMatchesRegexp) {
  // The identity encoder passes pattern text through unchanged, so only matching behaviour is
  // tested.
  const auto identity = [](std::string_view s) { return std::string(s); };
  struct Case {
    pattern::Options options;
    const char* pattern;
    const char* input;
    std::optional<std::vector<std::optional<std::string>>> groups;
  };
  using G = std::vector<std::optional<std::string>>;
  const auto path = pattern::Options::pathname();
  const auto host = pattern::Options::hostname();
  const auto plain = pattern::Options::defaults();
  // Each expected value is what the regular expression yields. For example, in "/:a-:b" on
  // "/x-y-z", a takes the shortest piece "x" and b takes the rest, "y-z". A groups value of
  // nullopt means no match.
  const Case cases[] = {
      {path, "/:a/:b", "/x/y", G{"x", "y"}},
      {path, "/:a+", "/x/y/z", G{"x/y/z"}},
      {path, "/:a*", "", G{std::nullopt}},
      {path, "/:a?/:b", "/x", G{std::nullopt, "x"}},
      {path, "/:a-:b", "/x-y-z", G{"x", "y-z"}},
      {path, "/*/:b", "/x/y/z", G{"x/y", "z"}},
      {path, "{/:a}+", "", std::nullopt},
      {path, "{/:a.x}*", "/p.x/q.x", G{"p.x/q"}},
      {path, "/*?", "", G{std::nullopt}},
      {path, "/a{b}*c", "/abbbc", G{}},
      {host, "*.zorvane.app", "a.b.zorvane.app", G{"a.b"}},
      {host, ":sub.zorvane.app", "a.b.zorvane.app", std::nullopt},
      {host, "{:sub.}?zorvane.app", "zorvane.app", G{std::nullopt}},
      {plain, "*?", "", G{std::nullopt}},
      {plain, "*", "", G{""}},
      {plain, ":a:b", "xy", G{"x", "y"}},
      {plain, "(.*)", "anything", G{"anything"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " on '" + c.input + "'");
    // The assertions make sure every case runs on the part-list matcher and that it accepts the
    // input.
    const auto component = pattern::Component::compile(c.pattern, identity, c.options);
    ASSERT_FALSE(component.uses_regexp_engine());
    const auto fast = component.match_without_regexp(c.input);
    ASSERT_TRUE(fast.has_value());
    EXPECT_EQ(*fast, c.groups);
    EXPECT_EQ(component.match_with_regexp(c.input), c.groups) << component.regexp_string();
  }
}

TEST(UrlPatternMatcher, CaseInsensitiveNonAsciiInputFallsBackToRegexp) {
  const auto identity = [](std::string_view s) { return std::string(s); };
  auto options = pattern::Options::defaults();
  options.ignore_case = true;
  const auto component = pattern::Component::compile("\xC3\x89t\xC3\xA9", identity, options);
  // The fast matcher declines this non-ASCII input under ignore_case, so match() has to fall back
  // to the regexp engine. It accepts both this input and the pattern's own text.
  EXPECT_FALSE(component.match_without_regexp("\xC3\xA9T\xC3\x89").has_value());
  EXPECT_TRUE(component.match("\xC3\xA9T\xC3\x89").has_value());
  EXPECT_TRUE(component.match("\xC3\x89t\xC3\xA9").has_value());
}

// Inputs too deep for the part-list matcher's recursion are left to the regexp engine.
TEST(UrlPatternMatcher, LongInputsStillMatch) {
  const auto identity = [](std::string_view s) { return std::string(s); };
  const auto repeated = pattern::Component::compile("{a}*", identity, pattern::Options::defaults());
  // A 10,000-character input is too deep for the fast matcher, which returns nullopt. match()
  // still gives the right answer both when the input should match and, with the trailing "b", when
  // it should not.
  EXPECT_FALSE(repeated.match_without_regexp(std::string(10000, 'a')).has_value());
  EXPECT_TRUE(repeated.match(std::string(10000, 'a')).has_value());
  EXPECT_FALSE(repeated.match(std::string(10000, 'a') + "b").has_value());

  std::string path;
  for (int i = 0; i < 5000; ++i) path += "/s";
  const auto segments =
      pattern::Component::compile("/:rest+", identity, pattern::Options::pathname());
  // 5,000 segments go through match(); the rest+ group captures everything after the first slash.
  const auto groups = segments.match(path);
  ASSERT_TRUE(groups.has_value());
  EXPECT_EQ((*groups)[0], path.substr(1));
}

TEST(UrlPattern, ConstructionErrors) {
  const char* const bad_strings[] = {
      "/relative/without/base",         // a relative pattern needs a base URL
      "https://zorvane.app/:a/:a",      // duplicate group name
      "https://zorvane.app/(unclosed",  // unbalanced group
      "https://zorvane.app/(\\H)",      // escape JavaScript refuses
      "https://zorvane.app/((?R))",     // group form JavaScript refuses
      "https://zorvane.app/(a{)",       // lone brace
      "https://zorvane.app/(a++)",      // possessive quantifier
      "https://bad host.app",           // hostname the URL parser refuses
  };
  // Each bad string must make the constructor throw, and must make create() return an empty
  // optional without throwing.
  for (const char* s : bad_strings) {
    EXPECT_THROW(UrlPattern(std::string(s)), UrlPatternError) << s;
    EXPECT_FALSE(UrlPattern::create(std::string(s), std::nullopt, {}).has_value()) << s;
  }
  UrlPatternInit init;
  init.pathname = "/x";
  // A base URL passed separately is refused when the pattern itself is an init.
  EXPECT_THROW(UrlPattern(init, "https://zorvane.app"), UrlPatternError);
  // An init input takes no separate base URL when matching either.
  EXPECT_THROW((void)UrlPattern(init).exec(init, "https://zorvane.app"), UrlPatternError);
}

}  // namespace
