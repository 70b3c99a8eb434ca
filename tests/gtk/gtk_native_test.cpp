// The pure translations of the Linux surfaces: menu shortcuts to GDK keys,
// access-key labels, and tray pixels.

#include <gtest/gtest.h>

#include "platform/gtk/native/gtk_menu_bar.h"
#include "platform/gtk/native/sni_tray.h"

namespace zorvane::gtk {
namespace {

// Each row pairs a shortcut text with the GDK key and modifier mask it must become: CmdOrCtrl
// gives the Control mask, letters come out lowercase (N gives GDK_KEY_n), "Plus" names the plus
// key, and Alt gives the MOD1 mask.
TEST(GdkAccel, MenuShortcutsBecomeGdkKeys) {
  struct Case {
    const char* text;
    guint key;
    unsigned mods;
  };
  const Case cases[] = {
      {"CmdOrCtrl+N", GDK_KEY_n, GDK_CONTROL_MASK},
      {"CmdOrCtrl+,", GDK_KEY_comma, GDK_CONTROL_MASK},
      {"CmdOrCtrl+Plus", GDK_KEY_plus, GDK_CONTROL_MASK},
      {"CmdOrCtrl+-", GDK_KEY_minus, GDK_CONTROL_MASK},
      {"CmdOrCtrl+0", GDK_KEY_0, GDK_CONTROL_MASK},
      {"F11", GDK_KEY_F11, 0},
      {"F24", GDK_KEY_F24, 0},
      {"Shift+Alt+Right", GDK_KEY_Right, GDK_SHIFT_MASK | GDK_MOD1_MASK},
      {"Super+Z", GDK_KEY_z, GDK_SUPER_MASK},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE adds the shortcut text to any failure, so the failing row can be found.
    SCOPED_TRACE(c.text);
    const auto parsed = shell::parse_accelerator(c.text);
    ASSERT_TRUE(parsed);
    const auto accel = gdk_accel(*parsed);
    ASSERT_TRUE(accel);
    EXPECT_EQ(accel->key, c.key);
    EXPECT_EQ(static_cast<unsigned>(accel->mods), c.mods);
  }
}

// Key names with no GDK match give no accelerator: an empty name, the bare prefixes "Key" and
// "Digit", "Keya", and F0 and F25, which lie outside the F1 to F24 range accepted above.
TEST(GdkAccel, KeysWithoutAGdkNameGiveNone) {
  for (const char* key : {"", "Key", "Keya", "F0", "F25", "Digit", "Nope"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(gdk_accel(shell::Accelerator{shell::kControl, key}));
  }
}

TEST(Labels, AccessKeysAndLiteralUnderscores) {
  // A single & marks the access key and becomes _, && is a literal &, an existing _ is doubled so
  // it is not read as a mark, and a trailing & still becomes _.
  const std::pair<const char*, const char*> mnemonic[] = {
      {"&Exit", "_Exit"}, {"Cu&t", "Cu_t"},    {"Select &All", "Select _All"},
      {"Undo", "Undo"},   {"A && B", "A & B"}, {"snake_case &x", "snake__case _x"},
      {"end&", "end_"}};
  for (const auto& [in, out] : mnemonic) EXPECT_EQ(mnemonic_label(in), out) << in;
  EXPECT_EQ(dbusmenu_label("Open Zorvane"), "Open Zorvane");
  // dbusmenu_label leaves & alone and doubles every underscore, so the three underscores in
  // "a_b__c" become six.
  EXPECT_EQ(dbusmenu_label("a_b__c"), "a__b____c");
  EXPECT_EQ(dbusmenu_label("Profile & Dashboard"), "Profile & Dashboard");
}

TEST(TrayPixels, RgbaBecomesArgbInNetworkOrder) {
  const shell::Icon icon{2, 1, {1, 2, 3, 4, 5, 6, 7, 8}};
  // A 2x1 icon holding two RGBA pixels: each pixel's fourth byte, its alpha, moves to the front,
  // so {1,2,3,4} becomes {4,1,2,3}.
  EXPECT_EQ(argb32_network_order(icon), (std::vector<std::uint8_t>{4, 1, 2, 3, 8, 5, 6, 7}));
  // Size and data that disagree give nothing rather than a read past the end.
  EXPECT_TRUE(argb32_network_order(shell::Icon{2, 2, {1, 2, 3, 4}}).empty());
  // A default icon, with no size and no data, also gives an empty buffer.
  EXPECT_TRUE(argb32_network_order(shell::Icon{}).empty());
}

}  // namespace
}  // namespace zorvane::gtk
