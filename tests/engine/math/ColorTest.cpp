/*
 * Checks colour arithmetic, HSV and byte conversions, and the layer masks with their name table.
 * Float colours may leave the 0 to 1 range, while Color32 channels are held to 0 to 255. The layer
 * names are static state shared by all tests in the process.
 */
#include <gtest/gtest.h>

#include "engine/math/Color.h"
#include "engine/math/Color32.h"
#include "engine/math/LayerMask.h"

namespace engine {
namespace {

TEST(ColorTest, LerpArithmeticAndText) {
  EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 3), Color::white());
  EXPECT_EQ(Color::LerpUnclamped(Color(0, 0, 0, 0), Color(1, 1, 1, 1), 2), Color(2, 2, 2, 2));
  // Alpha takes part in the arithmetic and nothing is clamped: 1 * 0.5 + 1 = 1.5.
  EXPECT_EQ(Color::red() * 0.5f + Color::blue(), Color(0.5f, 0, 1, 1.5f));
  EXPECT_EQ(Color(1, 0.5f, 0.25f) * Color(0.5f, 0.5f, 4), Color(0.5f, 0.25f, 1, 1));
  EXPECT_FLOAT_EQ(Color::white().grayscale(), 1.0f);
  EXPECT_EQ(Color(1, 0.5f, 0).ToString(), "RGBA(1.000, 0.500, 0.000, 1.000)");
  EXPECT_EQ(Color().a, 1.0f);
}

TEST(ColorTest, HsvRoundTrip) {
  float h = -1, s = -1, v = -1;
  Color::RGBToHSV(Color::red(), h, s, v);
  EXPECT_FLOAT_EQ(h, 0);
  EXPECT_FLOAT_EQ(s, 1);
  EXPECT_FLOAT_EQ(v, 1);
  Color::RGBToHSV(Color(0.2f, 0.4f, 0.8f), h, s, v);
  EXPECT_EQ(Color::HSVToRGB(h, s, v), Color(0.2f, 0.4f, 0.8f));
  EXPECT_EQ(Color::HSVToRGB(1.0f / 3, 1, 1), Color::green());
  // With the last argument false, the value of 2 is held to 1, so the result is plain white.
  EXPECT_EQ(Color::HSVToRGB(0, 0, 2, false), Color::white());
}

TEST(ColorTest, ConvertsWithClampingAndEvenHalves) {
  const Color32 c = Color(1, 0.5f, -1, 2);  // 0.5 * 255 = 127.5 rounds to 128
  EXPECT_EQ(c, Color32(255, 128, 0, 255));
  EXPECT_EQ(Color32(Color(0.2f, 0.6f, 1, 0)), Color32(51, 153, 255, 0));
  const Color back = Color32(51, 0, 255, 255);
  EXPECT_EQ(back, Color(0.2f, 0, 1, 1));
  // Lerp truncates where the conversion above rounds: 127.5 becomes 127 here but 128 there.
  EXPECT_EQ(Color32::Lerp(Color32(0, 0, 0, 0), Color32(255, 100, 10, 255), 0.5f), Color32(127, 50, 5, 127));
  EXPECT_EQ(Color32::Lerp(Color32(0, 0, 0, 0), Color32(255, 100, 10, 255), 9), Color32(255, 100, 10, 255));
  // Extrapolation reaches 400, which is held at 255; wrapping to a byte would give 144.
  EXPECT_EQ(Color32::LerpUnclamped(Color32(0, 0, 0, 0), Color32(200, 0, 0, 0), 2), Color32(255, 0, 0, 0));
  EXPECT_EQ(Color32(1, 2, 3, 4).ToString(), "RGBA(1, 2, 3, 4)");
}

TEST(ColorTest, ValueNamesAndMasks) {
  // Each layer is one bit: 16 + 512 = 528.
  const LayerMask mask = (1 << 4) | (1 << 9);
  EXPECT_EQ(static_cast<int>(mask), 528);
  EXPECT_TRUE(mask.Contains(9));
  EXPECT_FALSE(mask.Contains(5));
  // Layers run from 0 to 31, so an index outside that range is in no mask.
  EXPECT_FALSE(mask.Contains(32));
  EXPECT_FALSE(mask.Contains(-1));
  EXPECT_TRUE(LayerMask(-1).Contains(31));

  EXPECT_EQ(LayerMask::NameToLayer("Water"), 4);
  EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
  EXPECT_EQ(LayerMask::NameToLayer("NoSuchLayer"), -1);
  EXPECT_EQ(LayerMask::NameToLayer(""), -1);  // unnamed layers do not match the empty name
  EXPECT_EQ(LayerMask::LayerToName(0), "Default");
  EXPECT_EQ(LayerMask::LayerToName(40), "");
  // Bit 0 and bit 5 give 1 + 32 = 33; the unknown name adds nothing.
  EXPECT_EQ(LayerMask::GetMask({"Default", "UI", "NoSuchLayer"}), 33);

  ASSERT_TRUE(LayerMask::SetLayerName(30, "TestLayer30"));
  EXPECT_EQ(LayerMask::NameToLayer("TestLayer30"), 30);
  EXPECT_EQ(LayerMask::GetMask({"TestLayer30"}), 1 << 30);
  EXPECT_FALSE(LayerMask::SetLayerName(32, "x"));
  // Clearing the name undoes the change to the shared table, so layer 30 is unnamed again for
  // later tests.
  LayerMask::SetLayerName(30, "");
  EXPECT_EQ(LayerMask::NameToLayer("TestLayer30"), -1);
}

}  // namespace
}  // namespace engine
