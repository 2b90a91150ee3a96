// The head displays' glyph supply: glyph records at 30 pixels, the glyph-cell rule, the emoticon
// index and the re-texturing after a font rebuild, on a real dynamic font over a fixed-metric face.
#include <gtest/gtest.h>

#include <cmath>

#include "HudTextWorld.h"
#include "engine/font/FakeFontFace.h"
#include "engine/font/Font.h"
#include "hud/GlyphCell.h"
#include "toolkit/UIAtlas.h"
#include "widgets/richtext/UIExpressionConfig.h"

using engine::CharacterInfo;
using engine::Vector2;
using engine::Vector3;
using namespace hudtest;

namespace {

constexpr float kEps = 1e-5f;

void ExpectUv(const Vector2& got, const Vector2& want) {
  EXPECT_NEAR(got.x, want.x, kEps);
  EXPECT_NEAR(got.y, want.y, kEps);
}

class HeadNameGlyphsTest : public HudTextWorld {};

}  // namespace

TEST_F(HeadNameGlyphsTest, GlyphRecordsDoubleTheAdvanceOfJAndGiveTheSpaceItsWidth) {
  manager->font = GlyphFont(256);
  manager->RequestText("j i");
  CharacterInfo font, j, i, space;
  ASSERT_TRUE(manager->font->GetCharacterInfo(U'j', font, HeadNameManager::FontSize));
  ASSERT_TRUE(manager->GetUV(U'j', j));
  EXPECT_EQ(j.advance, 2 * font.advance);
  EXPECT_EQ(j.glyphWidth, font.glyphWidth);
  ASSERT_TRUE(manager->GetUV(U' ', space));
  EXPECT_EQ(space.glyphWidth, 16);
  ASSERT_TRUE(manager->font->GetCharacterInfo(U'i', font, HeadNameManager::FontSize));
  ASSERT_TRUE(manager->GetUV(U'i', i));
  EXPECT_EQ(i.advance, font.advance);
  EXPECT_EQ(i.glyphWidth, font.glyphWidth);
  CharacterInfo missing;
  EXPECT_FALSE(manager->GetUV(U'q', missing));  // never requested
}

TEST_F(HeadNameGlyphsTest, CellsStretchTheGlyphToTheLineAndTheAdvance) {
  CharacterInfo g;
  g.glyphWidth = 10;
  g.glyphHeight = 15;  // L = s / 2 at s = 0.17 (30 px)
  g.advance = 12;
  g.uvBottomLeft = Vector2(0.1f, 0.2f);
  g.uvBottomRight = Vector2(0.3f, 0.2f);
  g.uvTopLeft = Vector2(0.1f, 0.5f);
  g.uvTopRight = Vector2(0.3f, 0.5f);
  const float s = 0.17f;
  const GlyphCellUV name = GlyphCell(g, s, GlyphCellShape::Name);
  ExpectUv(name.uv0[0], g.uvBottomLeft);
  ExpectUv(name.uv0[1], g.uvBottomRight);
  ExpectUv(name.uv0[2], Vector2(0.1f, 0.8f));  // TL raised by TL.v - BL.v
  ExpectUv(name.uv0[3], Vector2(0.3f, 0.8f));
  ExpectUv(name.uv1[2], Vector2(0, 2));
  ExpectUv(name.uv1[3], Vector2(1, 2));
  const GlyphCellUV bubble = GlyphCell(g, s, GlyphCellShape::Bubble);
  ExpectUv(bubble.uv1[1], Vector2(1.2f, 0));
  ExpectUv(bubble.uv1[3], Vector2(1.2f, 2));
  ExpectUv(bubble.uv0[1], Vector2(0.3f + 0.2f * 0.2f, 0.2f));  // BR + fh x W, fh = 0.2

  // Stored turned: width runs down v, height along u.
  CharacterInfo t = g;
  t.uvBottomLeft = Vector2(0.5f, 0.5f);
  t.uvTopLeft = Vector2(0.6f, 0.5f);
  t.uvBottomRight = Vector2(0.5f, 0.3f);
  t.uvTopRight = Vector2(0.6f, 0.3f);
  const GlyphCellUV turned = GlyphCell(t, s, GlyphCellShape::Name);
  ExpectUv(turned.uv0[2], Vector2(0.7f, 0.5f));
  ExpectUv(turned.uv0[3], Vector2(0.7f, 0.3f));

  // A glyph without height keeps its place but draws nothing: finite, beyond the glyph box.
  CharacterInfo flat = g;
  flat.glyphHeight = 0;
  for (GlyphCellShape shape : {GlyphCellShape::Name, GlyphCellShape::Bubble}) {
    const GlyphCellUV none = GlyphCell(flat, s, shape);
    for (int v = 0; v < 4; ++v) {
      EXPECT_TRUE(std::isfinite(none.uv0[v].x) && std::isfinite(none.uv0[v].y));
      EXPECT_GT(none.uv1[v].y, 1);
    }
  }
}

TEST_F(HeadNameGlyphsTest, EmoticonsAnswerTheirFramesByNumber) {
  auto table = std::make_shared<UIExpressionConfig>();
  table->LoadConfigInit(
      "ID\tSpriteName\tFrameIndex\r\n"
      "1\t7\t0|1\r\n"
      "2\t8\t0|1|2\r\n"
      "3\t9\t5\r\n");
  UIExpressionConfig::Instance = table;
  auto* atlas = engine::GameObject::Create("expression")->AddComponent<toolkit::UIAtlas>();
  atlas->spriteList = {{"7_0", 0, 0, 32, 32}, {"8_0", 0, 32, 16, 16}, {"8_1", 16, 32, 16, 16},
                       {"8_2", 32, 32, 16, 16}, {"", 0, 0, 1, 1}};
  manager->IndexEmotions(*atlas);
  EXPECT_EQ(manager->emotionTextureWid, 512);  // no texture

  float x1, y1, x2, y2;
  // Three frames, index 7: frame 1.
  ASSERT_TRUE(manager->GetEmotionUV("008", 7, x1, y1, x2, y2));
  EXPECT_NEAR(x1, 16.0f / 512, kEps);
  EXPECT_NEAR(x2, 32.0f / 512, kEps);
  EXPECT_NEAR(y1, 1 - 32.0f / 512, kEps);
  EXPECT_NEAR(y2, 1 - 48.0f / 512, kEps);
  // A row naming frames 0 and 1 with only 7_0 in the atlas has one frame; 007, 07 and 7 find it.
  for (const char* prefix : {"007", "07", "7"}) {
    for (int index : {0, 1, 5}) {
      ASSERT_TRUE(manager->GetEmotionUV(prefix, index, x1, y1, x2, y2)) << prefix;
      EXPECT_NEAR(x2, 32.0f / 512, kEps);
    }
    EXPECT_EQ(manager->GetEmotionTextureSize(prefix), Vector2(32, 32));
  }
  // No frame in the atlas, no row, not a number: unknown, all zero.
  for (const char* prefix : {"009", "010", "abc", ""}) {
    x1 = y1 = x2 = y2 = 1;
    EXPECT_FALSE(manager->GetEmotionUV(prefix, 0, x1, y1, x2, y2)) << prefix;
    EXPECT_EQ(x1 + y1 + x2 + y2, 0) << prefix;
    EXPECT_EQ(manager->GetEmotionTextureSize(prefix), Vector2(0, 0)) << prefix;
  }
}

TEST_F(HeadNameGlyphsTest, AFontRebuildReTexturesEveryDisplayButTheOneRequesting) {
  // A texture of 32 pixels holds a few glyphs: a long name rebuilds it inside its own request.
  manager->font = GlyphFont(32);
  MainPlayerAt(Vector3(0, 0, -10));
  HeadName* a = DisplayOf(NamedPlayer(2, "ab"));
  HeadName* b = DisplayOf(NamedPlayer(3, "ba"));
  for (HeadName* d : {a, b}) d->SetRangeVisible(true);
  Seconds(0.5f);
  ASSERT_TRUE(a->TextMesh && b->TextMesh);
  ASSERT_EQ(b->TextMesh->uv().size(), 8u);
  const std::vector<Vector2> before = b->TextMesh->uv();

  // Another font's rebuild changes nothing.
  engine::Font::textureRebuilt().Invoke(GlyphFont(256));
  EXPECT_EQ(b->TextMesh->uv(), before);

  const int rebuilds = manager->font->rebuildCount();
  a->roleObject->Name = "abixyabixyabixy";
  a->ChangeName();
  Seconds(0.25f);
  EXPECT_GT(manager->font->rebuildCount(), rebuilds);
  EXPECT_FALSE(a->LockBuildText);
  // Both meshes carry coordinates of the rebuilt texture, one pair per vertex.
  EXPECT_EQ(a->TextMesh->uv().size(), a->TextMesh->vertices().size());
  EXPECT_EQ(b->TextMesh->uv().size(), b->TextMesh->vertices().size());
  engine::CharacterInfo g;
  ASSERT_TRUE(manager->GetUV(U'b', g));
  ExpectUv(b->TextMesh->uv()[0], g.uvBottomLeft);
}
