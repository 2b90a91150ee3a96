// Fonts whose glyphs are degenerate or far larger than any font texture.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/font/Font.h"
#include "engine/font/FreeTypeFace.h"
#include "engine/font/TinyFont.h"
#include "engine/log/Log.h"
#include "support/PeakMemory.h"

using namespace engine;
using font_test::TinyFont;
using test_support::PeakMemory;

namespace {

// 'A' spans +-16000 units at 16 units per em: 32000 pixels a side at size 16. 'B' is a vertical
// line, no pixel wide. 'C' is an ordinary square.
std::vector<uint8_t> HostileFont() {
  return TinyFont(16, U'A',
                  {{{-16000, -16000}, {-16000, 16000}, {16000, 16000}, {16000, -16000}},
                   {{5, 0}, {5, 10}, {5, 5}},
                   {{1, 0}, {1, 10}, {11, 10}, {11, 0}}})
      .Bytes();
}

}  // namespace

TEST(HostileFontTest, AGlyphLargerThanAnyFontTextureIsRefusedBeforeItIsRendered) {
  Engine e;
  std::string error;
  auto face = FreeTypeFace::Open(HostileFont(), error);
  ASSERT_NE(face, nullptr) << error;
  ResetLogCounts();
  PeakMemory::Start();
  GlyphBitmap out;
  EXPECT_FALSE(face->Render(U'A', 16, FontStyle::Normal, out));
  EXPECT_FALSE(face->Render(U'A', 16, FontStyle::BoldAndItalic, out));
  EXPECT_LT(PeakMemory::Peak(), 8u << 20);
  EXPECT_EQ(GetLogCounts().errors, 2);

  ASSERT_TRUE(face->Render(U'C', 16, FontStyle::Normal, out));
  EXPECT_EQ(out.width, 10);
  EXPECT_EQ(out.height, 10);
  EXPECT_EQ(out.pixels.size(), 100u);
}

TEST(HostileFontTest, AGlyphWithoutWidthRendersAsAnEmptyBitmap) {
  Engine e;
  std::string error;
  auto face = FreeTypeFace::Open(HostileFont(), error);
  ASSERT_NE(face, nullptr) << error;
  GlyphBitmap out;
  ASSERT_TRUE(face->Render(U'B', 16, FontStyle::Normal, out));
  EXPECT_EQ(out.width, 0);
  EXPECT_EQ(out.height, 0);
  EXPECT_TRUE(out.pixels.empty());
  EXPECT_EQ(out.advance, 16);

  // Through a font: the huge glyph is left out, the others are placed.
  Font* font = Font::FromBytes("hostile", HostileFont(), error);
  ASSERT_NE(font, nullptr) << error;
  font->RequestCharactersInTexture("ABC", 16, FontStyle::Normal);
  CharacterInfo info;
  EXPECT_TRUE(font->GetCharacterInfo('C', info, 16, FontStyle::Normal));
  EXPECT_EQ(info.glyphWidth, 10);
}
