// Packing, rebuild and notification rules, over a typeface of known glyphs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/font/FakeFontFace.h"
#include "engine/font/Font.h"
#include "engine/log/Log.h"
#include "engine/core/Player.h"
#include "engine/core/Time.h"
#include "engine/font/FontTestUtil.h"

using namespace engine;
using font_test::CoverageAt;
using font_test::IsTurned;

namespace {

class FontAtlasTest : public ::testing::Test {
 protected:
  // Glyphs 'a'..'z' of 6 x 6 pixels (7 x 7 with the gap): four fit in a 16 x 16 texture.
  Font* MakeFont(FontAtlasOptions options, int glyphSide = 6) {
    auto face = std::make_unique<FakeFontFace>(16);
    face_ = face.get();
    for (char32_t c = 'a'; c <= 'z'; ++c) face->Add(c, {glyphSide, glyphSide, 1, glyphSide + 1, 5});
    face->Add(' ', {0, 0, 0, 0, 4});
    return Object::New<Font>("fake", std::move(face), options);
  }
  bool Has(Font* f, char32_t c, int size = 0, FontStyle style = FontStyle::Normal) {
    CharacterInfo info;
    return f->GetCharacterInfo(c, info, size, style);
  }
  // Every pixel of every listed glyph reads back its coverage through the uv corners.
  void ExpectPixelsThroughCorners(Font* f, std::u32string chars, int size = 16, FontStyle style = FontStyle::Normal) {
    for (char32_t c : chars) {
      CharacterInfo info;
      ASSERT_TRUE(f->GetCharacterInfo(c, info, size, style)) << static_cast<char>(c);
      for (int y = 0; y < info.glyphHeight; ++y)
        for (int x = 0; x < info.glyphWidth; ++x)
          ASSERT_EQ(CoverageAt(*f->texture(), info, x, y), FakeFontFace::Coverage(c, size, style, x, y))
              << static_cast<char>(c) << " at " << x << "," << y << (IsTurned(info) ? " turned" : "");
    }
  }
  void NextFrame() { player_.Step(1.0 / 30); }

  void TearDown() override { Font::textureRebuilt().Clear(); }

  Engine engine_;
  Player player_{engine_};
  FakeFontFace* face_ = nullptr;
};

TEST_F(FontAtlasTest, RequestedCharactersAreFoundWithTheirMetrics) {
  Font* f = MakeFont({64, 64, false});
  f->RequestCharactersInTexture("ab a");
  CharacterInfo info;
  ASSERT_TRUE(f->GetCharacterInfo('a', info));
  EXPECT_EQ(info.index, 'a');
  EXPECT_EQ(info.size, 16);
  EXPECT_EQ(info.style, FontStyle::Normal);
  EXPECT_EQ(info.advance, 5);
  EXPECT_EQ(info.glyphWidth, 6);
  EXPECT_EQ(info.glyphHeight, 6);
  EXPECT_EQ(info.minX, 1);
  EXPECT_EQ(info.maxX, 7);
  EXPECT_EQ(info.maxY, 7);
  EXPECT_EQ(info.minY, 1);
  EXPECT_EQ(info.bearing, 1);
  EXPECT_FALSE(IsTurned(info));
  // A space has an advance and no pixels.
  ASSERT_TRUE(f->GetCharacterInfo(' ', info));
  EXPECT_EQ(info.advance, 4);
  EXPECT_EQ(info.glyphWidth, 0);
  ExpectPixelsThroughCorners(f, U"ab");
  EXPECT_EQ(face_->renderCount(), 3);  // 'a' once, 'b', ' '
  EXPECT_EQ(f->texture()->applyCount(), 1);
}

TEST_F(FontAtlasTest, OnlyTheRequestedKeyIsFound) {
  Font* f = MakeFont({64, 64, false});
  f->RequestCharactersInTexture("a", 0, FontStyle::Bold);
  f->RequestCharactersInTexture("a", 20);
  EXPECT_TRUE(Has(f, 'a', 0, FontStyle::Bold));
  EXPECT_TRUE(Has(f, 'a', 16, FontStyle::Bold));  // size 0 is the default size
  EXPECT_TRUE(Has(f, 'a', 20));
  EXPECT_FALSE(Has(f, 'a'));  // normal at the default size was never requested
  EXPECT_FALSE(Has(f, 'a', 20, FontStyle::Italic));
  EXPECT_FALSE(Has(f, 'b', 20));
  // A character the face lacks is not found after its request either.
  f->RequestCharactersInTexture("\xE4\xBD\xA0");  // U+4F60
  EXPECT_FALSE(f->HasCharacter(0x4F60));
  EXPECT_FALSE(Has(f, 0x4F60));
  CharacterInfo bold, big;
  ASSERT_TRUE(f->GetCharacterInfo('a', bold, 0, FontStyle::Bold));
  ASSERT_TRUE(f->GetCharacterInfo('a', big, 20));
  EXPECT_EQ(bold.glyphWidth, 7);
  EXPECT_EQ(big.glyphWidth, 8);
  ExpectPixelsThroughCorners(f, U"a", 16, FontStyle::Bold);
  ExpectPixelsThroughCorners(f, U"a", 20);
}

TEST_F(FontAtlasTest, RepeatedRequestsRenderNothingNew) {
  Font* f = MakeFont({64, 64, true});
  f->RequestCharactersInTexture("abcabc");
  const int renders = face_->renderCount(), applies = f->texture()->applyCount();
  for (int i = 0; i < 3; ++i) {
    NextFrame();
    f->RequestCharactersInTexture("cab");
  }
  EXPECT_EQ(face_->renderCount(), renders);
  EXPECT_EQ(f->texture()->applyCount(), applies);
  EXPECT_EQ(f->rebuildCount(), 0);
}

TEST_F(FontAtlasTest, AnOverflowingRequestRebuildsBeforeItReturnsAndDropsEarlierFrames) {
  Font* f = MakeFont({16, 16, false});
  int raised = 0;
  bool insideRequest = false;
  bool newGlyphFoundInHandler = false, oldGlyphGoneInHandler = false;
  Font* raisedWith = nullptr;
  Font::textureRebuilt() += [&](Font* font) {
    ++raised;
    raisedWith = font;
    EXPECT_TRUE(insideRequest);
    newGlyphFoundInHandler = Has(font, 'e');
    oldGlyphGoneInHandler = !Has(font, 'a');
  };
  f->RequestCharactersInTexture("ab");
  NextFrame();
  f->RequestCharactersInTexture("c");
  f->RequestCharactersInTexture("d");  // four glyphs: the texture is full
  EXPECT_EQ(raised, 0);
  insideRequest = true;
  f->RequestCharactersInTexture("e");
  insideRequest = false;

  EXPECT_EQ(raised, 1);
  EXPECT_EQ(raisedWith, f);
  EXPECT_TRUE(newGlyphFoundInHandler);
  EXPECT_TRUE(oldGlyphGoneInHandler);
  EXPECT_EQ(f->rebuildCount(), 1);
  EXPECT_FALSE(Has(f, 'a'));
  EXPECT_FALSE(Has(f, 'b'));
  EXPECT_TRUE(Has(f, 'c'));  // requested earlier in the same frame
  EXPECT_TRUE(Has(f, 'd'));
  EXPECT_TRUE(Has(f, 'e'));
  EXPECT_EQ(f->glyphCount(), 3u);
  EXPECT_EQ(f->texture()->width(), 16);  // it fitted without growing
  ExpectPixelsThroughCorners(f, U"cde");
}

TEST_F(FontAtlasTest, ARebuildGrowsTheTextureWhenTheFrameNeedsIt) {
  Font* f = MakeFont({16, 64, false});
  int raised = 0;
  Font::textureRebuilt() += [&](Font*) { ++raised; };
  f->RequestCharactersInTexture("xy");
  NextFrame();
  f->RequestCharactersInTexture("abcdefg");
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(f->texture()->width(), 32);
  EXPECT_EQ(f->texture()->height(), 16);
  EXPECT_EQ(f->material()->mainTexture(), f->texture());
  for (char32_t c : std::u32string(U"abcdefg")) EXPECT_TRUE(Has(f, c)) << static_cast<char>(c);
  EXPECT_FALSE(Has(f, 'x'));
  ExpectPixelsThroughCorners(f, U"abcdefg");
  // More in the same frame keeps all of this frame's glyphs.
  f->RequestCharactersInTexture("hijklmnop");
  EXPECT_EQ(raised, 2);
  EXPECT_EQ(f->texture()->width(), 32);
  EXPECT_EQ(f->texture()->height(), 32);
  for (char32_t c : std::u32string(U"abcdefghijklmnop")) EXPECT_TRUE(Has(f, c)) << static_cast<char>(c);
  ExpectPixelsThroughCorners(f, U"abcdefghijklmnop");
}

TEST_F(FontAtlasTest, HandlersMayRequestAgainInsideTheNotification) {
  Font* f = MakeFont({16, 32, false});
  int raised = 0;
  Font::textureRebuilt() += [&](Font* font) {
    ++raised;
    font->RequestCharactersInTexture("ab");
  };
  f->RequestCharactersInTexture("ab");
  NextFrame();
  // x and y fill the texture, z rebuilds it with x, y and z; the handler's "a" still fits,
  // its "b" rebuilds once more, now with this frame's five glyphs, which grows the texture.
  f->RequestCharactersInTexture("xyz");
  EXPECT_EQ(raised, 2);
  EXPECT_EQ(f->rebuildCount(), 2);
  EXPECT_EQ(f->texture()->width(), 32);
  EXPECT_EQ(f->texture()->height(), 16);
  for (char32_t c : std::u32string(U"abxyz")) EXPECT_TRUE(Has(f, c)) << static_cast<char>(c);
  ExpectPixelsThroughCorners(f, U"abxyz");
}

TEST_F(FontAtlasTest, AFullLargestTextureKeepsTheRequestAndReportsWhatIsLeftOut) {
  Font* f = MakeFont({16, 16, false});
  int raised = 0;
  Font::textureRebuilt() += [&](Font* font) {
    ++raised;
    font->RequestCharactersInTexture("qrstuvw");  // never fits: nested rebuilds must end
  };
  ResetLogCounts();
  f->RequestCharactersInTexture("abcdef");
  EXPECT_GT(GetLogCounts().errors, 0);
  EXPECT_LE(raised, 3);
  EXPECT_LE(f->glyphCount(), 4u);
  EXPECT_EQ(f->texture()->width(), 16);
}

TEST_F(FontAtlasTest, TurnedGlyphsReportTheirOwnCorners) {
  // A 12 x 2 bar along the bottom of a 16 x 16 texture leaves room for a 3 x 12 glyph only
  // upright at the top; turned it sits lower.
  auto face = std::make_unique<FakeFontFace>(16);
  face->Add('-', {12, 2, 0, 12, 2});
  face->Add('|', {3, 12, 0, 4, 12});
  face->Add('L', {5, 9, 1, 6, 9});
  Font* f = Object::New<Font>("bars", std::move(face), FontAtlasOptions{16, 16, true});
  f->RequestCharactersInTexture("-|L");
  CharacterInfo bar, tall, ell;
  ASSERT_TRUE(f->GetCharacterInfo('-', bar));
  ASSERT_TRUE(f->GetCharacterInfo('|', tall));
  ASSERT_TRUE(f->GetCharacterInfo('L', ell));
  EXPECT_FALSE(IsTurned(bar));
  EXPECT_TRUE(IsTurned(tall));
  // Upright size in the metrics, the turned rect in the texture.
  EXPECT_EQ(tall.glyphWidth, 3);
  EXPECT_EQ(tall.glyphHeight, 12);
  EXPECT_NEAR((tall.uvBottomRight - tall.uvBottomLeft).magnitude() * 16, 3, 1e-4);
  EXPECT_NEAR((tall.uvTopLeft - tall.uvBottomLeft).magnitude() * 16, 12, 1e-4);
  for (const CharacterInfo* info : {&bar, &tall, &ell})
    for (Vector2 uv : {info->uvBottomLeft, info->uvBottomRight, info->uvTopLeft, info->uvTopRight}) {
      EXPECT_GE(uv.x, 0);
      EXPECT_LE(uv.x, 1);
      EXPECT_GE(uv.y, 0);
      EXPECT_LE(uv.y, 1);
    }
  ExpectPixelsThroughCorners(f, U"-|L");
}

TEST_F(FontAtlasTest, BadSizesAndStylesAreRefused) {
  Font* f = MakeFont({64, 64, false});
  ResetLogCounts();
  f->RequestCharactersInTexture("a", -3);
  f->RequestCharactersInTexture("a", Font::kMaxGlyphSize + 1);
  f->RequestCharactersInTexture("a", 0, static_cast<FontStyle>(9));
  EXPECT_EQ(GetLogCounts().errors, 3);
  EXPECT_EQ(f->glyphCount(), 0u);
  EXPECT_FALSE(Has(f, 'a', -3));
  // A glyph larger than the largest texture is left out with an error, and the rest goes in.
  auto face = std::make_unique<FakeFontFace>(16);
  face->Add('W', {40, 40, 0, 40, 40});
  face->Add('i', {2, 8, 0, 3, 8});
  Font* small = Object::New<Font>("small", std::move(face), FontAtlasOptions{16, 32, true});
  ResetLogCounts();
  small->RequestCharactersInTexture("Wi");
  EXPECT_EQ(GetLogCounts().errors, 1);
  EXPECT_FALSE(Has(small, 'W'));
  EXPECT_TRUE(Has(small, 'i'));
  EXPECT_EQ(small->rebuildCount(), 0);
}

TEST_F(FontAtlasTest, OptionsAreKeptInsideTheTextureLimits) {
  Font* f = MakeFont({1, 100000, true});
  EXPECT_EQ(f->atlasOptions().initialSize, FontAtlasOptions::kSmallestSize);
  EXPECT_EQ(f->atlasOptions().maxSize, FontAtlasOptions::kLargestSize);
  EXPECT_EQ(f->texture()->format(), TextureFormat::Alpha8);
  EXPECT_EQ(f->texture()->width(), FontAtlasOptions::kSmallestSize);
  Font* g = MakeFont({512, 128, true});
  EXPECT_EQ(g->atlasOptions().initialSize, 128);
}

TEST_F(FontAtlasTest, AnEmptyTextureIsTransparent) {
  Font* f = MakeFont({16, 16, false});
  EXPECT_EQ(f->texture()->GetPixel(3, 3).a, 0);
  f->RequestCharactersInTexture("a");
  CharacterInfo info;
  ASSERT_TRUE(f->GetCharacterInfo('a', info));
  // The gap next to a glyph stays empty.
  const int right = static_cast<int>(std::lround(std::max(info.uvBottomRight.x, info.uvTopRight.x) * 16));
  EXPECT_EQ(f->texture()->GetPixel(right, 0).a, 0);
}

}  // namespace
