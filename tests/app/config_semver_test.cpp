// Semantic versions as the configuration reads them.

#include <gtest/gtest.h>

#include "app/semver.h"

namespace {

TEST(ConfigSemver, Accepted) {
  struct Case {
    const char* text;
    std::uint64_t major, minor, patch;
    const char *pre, *build;
  };
  // A pre-release follows '-' and build metadata follows '+'; both may appear together. The major
  // part may be as large as the uint64 maximum.
  const Case cases[] = {
      {"1.0.0", 1, 0, 0, "", ""},
      {"0.0.0", 0, 0, 0, "", ""},
      {"10.20.30", 10, 20, 30, "", ""},
      {"1.2.3-alpha.1", 1, 2, 3, "alpha.1", ""},
      {"1.2.3-0.a-b", 1, 2, 3, "0.a-b", ""},
      {"1.2.3+001.sha-5114f85", 1, 2, 3, "", "001.sha-5114f85"},
      {"1.2.3-rc.1+build.7", 1, 2, 3, "rc.1", "build.7"},
      {"18446744073709551615.0.0", 18446744073709551615u, 0, 0, "", ""},
  };
  for (const auto& c : cases) {
    auto v = zorvane_desktop_lib::parse_semver(c.text);
    ASSERT_TRUE(v.ok()) << c.text;
    EXPECT_EQ(v->major, c.major) << c.text;
    EXPECT_EQ(v->minor, c.minor) << c.text;
    EXPECT_EQ(v->patch, c.patch) << c.text;
    EXPECT_EQ(v->pre, c.pre) << c.text;
    EXPECT_EQ(v->build, c.build) << c.text;
  }
}

TEST(ConfigSemver, Refused) {
  // Refused: a missing or extra part, leading zeros in numbers or in numeric pre-release
  // identifiers, empty identifiers, '_', whitespace, a "v" prefix, a sign, and a major part one
  // past the uint64 maximum.
  for (const char* text :
       {"",           "1",      "1.0",      "1.0.0.0",    "01.0.0",
        "1.00.0",     "1.0.00", "v1.0.0",   " 1.0.0",     "1.0.0 ",
        "1.0.0-",     "1.0.0+", "1.0.0-01", "1.0.0-a..b", "1.0.0-a_b",
        "1.0.0+a..b", "-1.0.0", "1.-0.0",   "1..0",       "18446744073709551616.0.0"}) {
    auto v = zorvane_desktop_lib::parse_semver(text);
    EXPECT_FALSE(v.ok()) << '"' << text << '"';
    // The message is read only on failure, and it quotes the whole input.
    if (!v.ok()) {
      EXPECT_EQ(v.error().message, std::string("invalid semantic version \"") + text + "\"");
    }
  }
}

}  // namespace
