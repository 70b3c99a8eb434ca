/*
 * Checks the text that carries a working directory and arguments: encode_handover joins the
 * directory and each argument with '|' and ends the text with a NUL, and decode_handover splits it
 * back. Invalid UTF-8 in an argument is repaired with U+FFFD, while a directory that is not valid
 * UTF-8 is dropped to empty. The last two tests check the repair rules and show a round trip keeps
 * valid UTF-8 unchanged.
 */
#include "shell/handover.h"

#include <gtest/gtest.h>

namespace zorvane::shell {
namespace {

using namespace std::string_literals;

TEST(HandoverTest, EncodesDirectoryAndArgumentsWithBarsAndNul) {
  EXPECT_EQ(encode_handover("/home/u", {"/bin/z", "zorvane://p/a"}),
            "/home/u|/bin/z|zorvane://p/a\0"s);
  // An empty directory still leaves the leading bar, so the first field is always the directory.
  EXPECT_EQ(encode_handover("", {"/bin/z"}), "|/bin/z\0"s);
  // A directory that is not UTF-8 goes empty; an argument keeps the rest.
  EXPECT_EQ(encode_handover("/home/\xFF", {"/bin/z", "a\xFFz"}), "|/bin/z|a\xEF\xBF\xBDz\0"s);
}

// Splitting stops at the first NUL, and text after it is ignored; empty fields between bars are
// kept, and text with no NUL still gives its last field.
TEST(HandoverTest, DecodesSplitAtEveryBar) {
  const struct {
    std::string text;
    std::string cwd;
    std::vector<std::string> args;
  } cases[] = {
      {"/home/u|/bin/z|zorvane://p/a\0"s, "/home/u", {"/bin/z", "zorvane://p/a"}},
      {"/home/u|/bin/z|a|b\0"s, "/home/u", {"/bin/z", "a", "b"}},
      {"|/bin/z\0"s, "", {"/bin/z"}},
      {"/home/u|/bin/z||\0"s, "/home/u", {"/bin/z", "", ""}},
      {"/home/u\0"s, "/home/u", {}},
      {"/home/u|a\0ignored|b"s, "/home/u", {"a"}},
      {"/home/u|a"s, "/home/u", {"a"}},  // no terminating NUL
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Handover h = decode_handover(c.text);
    EXPECT_EQ(h.cwd, c.cwd);
    EXPECT_EQ(h.args, c.args);
  }
}

TEST(HandoverTest, RoundTripKeepsUtf8) {
  const std::vector<std::string> args = {"/opt/z", "zorvane://p/caf\xC3\xA9", "\xF0\x9F\x8E\xB1"};
  const Handover h = decode_handover(encode_handover("/home/\xC3\xBC", args));
  EXPECT_EQ(h.cwd, "/home/\xC3\xBC");
  EXPECT_EQ(h.args, args);
}

// Each row shows how many U+FFFD characters replace a bad sequence: a cut-off start of a valid
// sequence (E2 82) gets one, while a surrogate, an overlong form, a value above U+10FFFF or C0
// gets one per byte.
TEST(HandoverTest, InvalidUtf8BecomesReplacementCharacters) {
  const std::string r = "\xEF\xBF\xBD";
  const std::pair<std::string, std::string> cases[] = {
      {"a\x80z", "a" + r + "z"},
      {"\xC3", r},                           // truncated two-byte sequence
      {"\xE2\x82z", r + "z"},                // maximal subpart: one replacement
      {"\xED\xA0\x80", r + r + r},           // surrogate
      {"\xF0\x80\x80\x80", r + r + r + r},   // overlong
      {"\xF4\x90\x80\x80", r + r + r + r},   // above U+10FFFF
      {"\xC0\xAF", r + r},
      {"ok\xE2\x82\xAC", "ok\xE2\x82\xAC"},  // valid
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(testing::PrintToString(in));
    EXPECT_EQ(to_valid_utf8(in), out);
    // is_valid_utf8 is true exactly when repair would change nothing.
    EXPECT_EQ(is_valid_utf8(in), in == out);
  }
}

}  // namespace
}  // namespace zorvane::shell
