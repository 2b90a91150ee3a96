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

// A glyph under the largest font texture but hundreds of ems a side: refused before rendering at
// every size, while a glyph of a few ems renders.
TEST(HostileFontTest, AGlyphOutOfProportionToItsSizeIsRefusedBeforeItIsRendered) {
  Engine e;
  std::string error;
  // 'A' is 3319 x 3647 units, 'B' 60 x 60 (3.75 em), 'C' 100 x 10 (6.25 em wide), at 16 units per em.
  const std::vector<uint8_t> bytes =
      TinyFont(16, U'A', {{{0, 0}, {0, 3647}, {3319, 3647}, {3319, 0}},
                          {{0, 0}, {0, 60}, {60, 60}, {60, 0}},
                          {{0, 0}, {0, 10}, {100, 10}, {100, 0}}})
          .Bytes();
  auto face = FreeTypeFace::Open(bytes, error);
  ASSERT_NE(face, nullptr) << error;
  std::vector<std::string> errors;
  e.logMessageReceived += [&](const std::string& m, const std::string&, LogType t) {
    if (t == LogType::Error) errors.push_back(m);
  };
  PeakMemory::Start();
  GlyphBitmap out;
  for (int size : {16, 1, 1024}) EXPECT_FALSE(face->Render(U'A', size, FontStyle::Normal, out)) << size;
  EXPECT_FALSE(face->Render(U'C', 16, FontStyle::Normal, out));
  EXPECT_LT(PeakMemory::Peak(), 8u << 20);
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0], "font glyph U+0041 at size 16 is 3319x3647 pixels, out of proportion to its size (at most 80 a side)");

  ASSERT_TRUE(face->Render(U'B', 16, FontStyle::BoldAndItalic, out));
  EXPECT_GE(out.width, 60);

  // Through a font the request places the others and leaves the huge one out.
  Font* font = Font::FromBytes("proportion", bytes, error);
  ASSERT_NE(font, nullptr) << error;
  font->RequestCharactersInTexture("AB", 16, FontStyle::Normal);
  CharacterInfo info;
  EXPECT_FALSE(font->GetCharacterInfo('A', info, 16, FontStyle::Normal));
  EXPECT_TRUE(font->GetCharacterInfo('B', info, 16, FontStyle::Normal));
  EXPECT_EQ(info.glyphWidth, 60);
}
