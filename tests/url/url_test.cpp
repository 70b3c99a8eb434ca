// Cases the conformance data does not reach: the state override used by URL Pattern and
// the public helpers.
#include <gtest/gtest.h>

#include "url/url.h"

namespace {

using namespace zorvane::url;

TEST(UrlParse, Smoke) {
  const auto url = parse("HTTP://User:Pw@EXAMPLE.com:80/a/../b?q#f");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->href(), "http://User:Pw@example.com/b?q#f");
}

}  // namespace
