#include "console/colour.h"

#include <gtest/gtest.h>

#include <vector>

namespace skelbo2::console {
namespace {

using Slots = std::vector<uint8_t>;

TEST(ColourSpec, SpecificationsSetTheirSlots) {
  const Slots start = {0x11, 0x22, 0x33, 0x44, 0x55};
  struct Case {
    const char* spec;
    Slots want;
  } cases[] = {
      {"", {0x07, 0x70, 0x00, 0x00, 0x70}},  // empty: slots 1-5 back to the default
      {"W", {0x07, 0x22, 0x33, 0x44, 0x55}},  // one slot leaves the others alone
      {"W+", {0x0F, 0x22, 0x33, 0x44, 0x55}},
      {"W+/R", {0x4F, 0x22, 0x33, 0x44, 0x55}},
      {"N/W", {0x70, 0x22, 0x33, 0x44, 0x55}},
      {"RG/N", {0x06, 0x22, 0x33, 0x44, 0x55}},
      {"GR/N", {0x06, 0x22, 0x33, 0x44, 0x55}},
      {"\"W+/N\"", {0x0F, 0x22, 0x33, 0x44, 0x55}},  // quotes are ignored
      {"\"RG+/N\"", {0x0E, 0x22, 0x33, 0x44, 0x55}},
      {"\"R+/N\"", {0x0C, 0x22, 0x33, 0x44, 0x55}},
      {"R+/N", {0x0C, 0x22, 0x33, 0x44, 0x55}},
      {"0/7", {0x70, 0x22, 0x33, 0x44, 0x55}},
      {"7+/0", {0x0F, 0x22, 0x33, 0x44, 0x55}},
      {"W+/RB", {0x5F, 0x22, 0x33, 0x44, 0x55}},
      {"B/B", {0x11, 0x22, 0x33, 0x44, 0x55}},
      {"N/B", {0x10, 0x22, 0x33, 0x44, 0x55}},
      {"w+/r", {0x4F, 0x22, 0x33, 0x44, 0x55}},  // case-insensitive
      {"15/1", {0x1F, 0x22, 0x33, 0x44, 0x55}},  // digits name colours by number
      {"17/18", {0x21, 0x22, 0x33, 0x44, 0x55}},  // modulo 16
      {"W/N*", {0x87, 0x22, 0x33, 0x44, 0x55}},  // '*' sets the bright background bit
      {"?", {0x00, 0x22, 0x33, 0x44, 0x55}},     // only ignored characters: still given
      // the '+' after the background still brightens the foreground; two slot texts set slot 5
      {"W+/B+,B+/B+", {0x1F, 0x19, 0x33, 0x44, 0x19}},
      {",W+/R", {0x11, 0x4F, 0x33, 0x44, 0x4F}},  // leading comma: slot 1 unchanged
      {"W,,N/G", {0x07, 0x22, 0x20, 0x44, 0x22}},  // three texts: slot 5 = slot 2 (unchanged)
      {"W,N,N,N", {0x07, 0x00, 0x00, 0x00, 0x55}},  // four texts: slot 5 alone
      {"W,N,N,N,N,GR", {0x07, 0x00, 0x00, 0x00, 0x00, 0x06}},  // the list grows
  };
  for (const auto& c : cases) {
    Slots slots = start;
    ApplyColourSpec(c.spec, slots);
    EXPECT_EQ(slots, c.want) << "spec " << c.spec;
  }
}

TEST(ColourSpec, CanonicalFormRoundTrips) {
  EXPECT_EQ(CanonicalColourSpec({0x07, 0x70, 0x00, 0x00, 0x70}), "W/N,N/W,N/N,N/N,N/W");
  EXPECT_EQ(AttributeSpec(0x4F), "W+/R");
  EXPECT_EQ(AttributeSpec(0x06), "GR/N");
  EXPECT_EQ(AttributeSpec(0x5F), "W+/BR");
  EXPECT_EQ(AttributeSpec(0xCF), "W+/R*");
  EXPECT_EQ(AttributeSpec(0x13), "BG/B");

  // Every attribute byte in every slot comes back exactly.
  for (int a = 0; a < 256; ++a) {
    Slots list = {static_cast<uint8_t>(a), static_cast<uint8_t>(255 - a), 0x12,
                  static_cast<uint8_t>(a ^ 0x5A), 0x99, static_cast<uint8_t>(a)};
    Slots back = {0, 0, 0, 0, 0};
    ApplyColourSpec(CanonicalColourSpec(list), back);
    ASSERT_EQ(back, list) << CanonicalColourSpec(list);
  }
}

TEST(ColourSpec, ShortListIsFilledWithDefaults) {
  Slots slots;
  ApplyColourSpec("W+", slots);
  EXPECT_EQ(slots, (Slots{0x0F, 0x70, 0x00, 0x00, 0x70}));
}

}  // namespace
}  // namespace skelbo2::console
