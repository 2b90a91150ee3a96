/*
 * Feeds small tab-separated tables to the font style config and checks the typed rows that come
 * out. The first two tests go through Row, which loads a one-row table and hands back its parsed
 * row, so each case is one string of cells. The later tests load tables directly, to cover
 * repeated ids and the path from the table factory through the static Instance to the UI facade.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/ConfigTableFactory.h"
#include "engine/core/Engine.h"
#include "ui/UiPorts.h"
#include "widgets/richtext/FontStyleConfig.h"

namespace {

using Effect = LabelStyleRow::FontEffect;

constexpr const char* kTitles =
    "ID\tfontpath\tOutlineInfo\tShadowInfo\tFontSize\tFontSpacing\tEmotionSize\tgradientTop\tgradientBottom\tstyle\r\n";

// One style row from its cells, in the title order above.
std::shared_ptr<FontstyleTab> Row(const std::string& cells) {
  // The table is local, but the returned shared pointer keeps the row alive after it. The cells
  // must start with ID 1, the id looked up here.
  auto table = std::make_shared<FontStyleConfig>();
  table->LoadConfig(std::string(kTitles) + cells + "\r\n");
  return table->GetTab(1);
}

// Bars and semicolons both separate, even mixed in one cell. The first three numbers are a colour
// in 0..255 with alpha becoming 1, the last two the offset: 255|0|0|1|-1 gives (1, 0, 0, 1) and
// (1, -1). Four or six numbers leave the effect at None, and a valid shadow cell replaces a valid
// outline.
TEST(FontStyleConfigTest, EffectCellsOfFiveNumbersSetTheEffect) {
  struct Case {
    const char* outline;
    const char* shadow;
    Effect effect;
    engine::Color colour;
    engine::Vector2 offset;
  } cases[] = {
      {"255|0|0|1|-1", "", Effect::Outline, {1, 0, 0, 1}, {1, -1}},
      {"255;0;0;1;-1", "", Effect::Outline, {1, 0, 0, 1}, {1, -1}},
      {"255|0;0|1;-1", "", Effect::Outline, {1, 0, 0, 1}, {1, -1}},
      {"255|0|0|1", "", Effect::None, {0, 0, 0, 0}, {0, 0}},
      {"255|0|0|1|-1|7", "", Effect::None, {0, 0, 0, 0}, {0, 0}},
      {"255|0|0|1|-1", "0|0|255|2|2", Effect::Shadow, {0, 0, 1, 1}, {2, 2}},
      {"", "0|255|0|3|4", Effect::Shadow, {0, 1, 0, 1}, {3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.outline) + " / " + c.shadow);
    auto row = Row(std::string("1\tFonts/a.ttf\t") + c.outline + "\t" + c.shadow + "\t22\t\t30\t\t\t1");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->effectType, c.effect);
    EXPECT_EQ(row->fontEffectInfo.color, c.colour);
    EXPECT_EQ(row->fontEffectInfo.offset, c.offset);
    EXPECT_EQ(row->FontPath, "Fonts/a.ttf");
    EXPECT_EQ(row->FontSize, 22);
    EXPECT_EQ(row->EmotionSize, 30);
    EXPECT_EQ(row->u3dStyle, 1);
  }
}

// A gradient colour needs exactly three numbers. The flag follows the bottom cell: a top colour
// alone is stored but leaves bGradient false, while a bottom colour alone sets it.
TEST(FontStyleConfigTest, SpacingAndGradientCells) {
  struct Case {
    const char* spacing;
    const char* top;
    const char* bottom;
    bool spaced;
    std::vector<float> spacingList;
    bool gradient;
    engine::Color topColour, bottomColour;
  } cases[] = {
      {"2|4", "", "", true, {2, 4}, false, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"", "", "", false, {}, false, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"1.5", "255|255|0", "", true, {1.5f}, false, {1, 1, 0, 1}, {0, 0, 0, 0}},
      {"", "", "0|0|255", false, {}, true, {0, 0, 0, 0}, {0, 0, 1, 1}},
      {"", "255|0|0", "0|255|0", false, {}, true, {1, 0, 0, 1}, {0, 1, 0, 1}},
      {"", "255|0", "0|255|0|9", false, {}, false, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.spacing) + " / " + c.top + " / " + c.bottom);
    auto row = Row(std::string("1\t\t\t\t20\t") + c.spacing + "\t0\t" + c.top + "\t" + c.bottom + "\t0");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->bFontSpace, c.spaced);
    EXPECT_EQ(row->FontSpacing, c.spacingList);
    EXPECT_EQ(row->bGradient, c.gradient);
    EXPECT_EQ(row->gradientTop, c.topColour);
    EXPECT_EQ(row->gradientBottom, c.bottomColour);
  }
}

TEST(FontStyleConfigTest, ARepeatedIdKeepsTheLaterRowAndMissingRowsAreNone) {
  auto table = std::make_shared<FontStyleConfig>();
  table->LoadConfig(std::string(kTitles) + "5\tfirst\t\t\t10\t\t\t\t\t0\r\n5\tsecond\t\t\t12\t\t\t\t\t0\r\n");
  ASSERT_TRUE(table->GetTab(5));
  EXPECT_EQ(table->GetTab(5)->FontPath, "second");
  EXPECT_EQ(table->GetTab(5)->FontSize, 12);
  // The qualified name reads the Id held by TabBase; the last test reads Id through LabelStyleRow
  // instead.
  EXPECT_EQ(table->GetTab(5)->TabBase::Id, 5);
  EXPECT_FALSE(table->GetTab(6));
}

TEST(FontStyleConfigTest, TheLoaderBuildsTheTableTheUiFacadeReads) {
  engine::Engine engine;
  std::shared_ptr<ConfigBase> made = ConfigTableFactory::MakeTable("FontStyleConfig");
  ASSERT_TRUE(std::dynamic_pointer_cast<FontStyleConfig>(made));
  // Making the table already publishes it as Instance, before any row is loaded, so the facade can
  // be asked early and answers with no row.
  EXPECT_EQ(FontStyleConfig::Instance.get(), made.get());
  EXPECT_FALSE(UiPorts::FontStyles().GetTab(3));  // no rows before its turn
  made->LoadConfig(std::string(kTitles) + "3\tFonts/b.ttf\t255|0|0|1|-1\t\t18\t\t\t\t\t2\r\n");
  std::shared_ptr<const LabelStyleRow> row = UiPorts::FontStyles().GetTab(3);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->Id, 3);
  EXPECT_EQ(row->FontPath, "Fonts/b.ttf");
  EXPECT_EQ(row->effectType, Effect::Outline);
  EXPECT_EQ(row->u3dStyle, 2);
}

}  // namespace
