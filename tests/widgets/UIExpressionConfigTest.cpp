/*
 * Loads small expression tables and checks their rows through both indexes, by ID and by sprite
 * name. Most tests build a table with the Table helper; the last one runs the factory's text step
 * and reads the result through the UI facade, which returns its own row type by value.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/ConfigTableFactory.h"
#include "core/LogManager.h"
#include "engine/core/Engine.h"
#include "ui/UiPorts.h"
#include "widgets/richtext/UIExpressionConfig.h"

namespace {

std::shared_ptr<UIExpressionConfig> Table(const std::string& rows) {
  auto table = std::make_shared<UIExpressionConfig>();
  table->LoadConfigInit("ID\tSpriteName\tFrameIndex\r\n" + rows);
  return table;
}

// A semicolon does not separate here, so 1;2 stays one piece and reads as 0. An empty piece
// between bars also gives 0, keeping later frames in position, while an empty cell gives no list
// at all. Width and Time have no column in these titles and stay 0.
TEST(UIExpressionConfigTest, FrameCellsAreCutAtBarsOnly) {
  struct Case {
    const char* cell;
    std::optional<std::vector<int32_t>> frames;
  } cases[] = {
      {"0|1|2|1", std::vector<int32_t>{0, 1, 2, 1}},
      {"3||5", std::vector<int32_t>{3, 0, 5}},
      {"7", std::vector<int32_t>{7}},
      {"1;2", std::vector<int32_t>{0}},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    auto row = Table(std::string("1\tsmile\t") + c.cell + "\r\n")->GetTab(1);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->FrameIndex, c.frames);
    EXPECT_EQ(row->SpriteName, "smile");
    EXPECT_EQ(row->Width, 0);
    EXPECT_EQ(row->Time, 0);
  }
}

TEST(UIExpressionConfigTest, SpriteNamesFindTheirRowExactly) {
  auto table = Table("1\tsmile\t0|1\r\n2\tcry\t0\r\n2\twave\t4|5\r\n");
  ASSERT_TRUE(table->GetTab("smile"));
  EXPECT_EQ(table->GetTab("smile")->Id, 1);
  EXPECT_FALSE(table->GetTab("Smile"));
  EXPECT_FALSE(table->GetTab("SMILE"));
  // A repeated ID keeps the later row, in both indexes.
  EXPECT_EQ(table->GetTab(2)->SpriteName, "wave");
  EXPECT_TRUE(table->GetTab("wave"));
  // Replacing row 2 also drops its old name, leaving smile and wave in the name index.
  EXPECT_FALSE(table->GetTab("cry"));
  EXPECT_EQ(table->allTabsName.size(), 2u);
}

// Unlike a repeated ID, a repeated name keeps its first owner. Rows 2 and 3 both clash with row 1,
// yet only one message is logged.
TEST(UIExpressionConfigTest, ASpriteNameOnTwoRowsKeepsTheFirstAndIsReportedOnce) {
  // The error list is shared static state, so it is cleared before counting and again afterwards.
  LogManager::ResetForTests();
  auto table = Table("1\tsmile\t0\r\n2\tsmile\t1\r\n3\tsmile\t2\r\n4\tcry\t0\r\n");
  EXPECT_EQ(table->GetTab("smile")->Id, 1);
  EXPECT_EQ(table->GetTab(3)->SpriteName, "smile");  // the rows stay
  int reports = 0;
  for (const std::string& text : LogManager::ErrorData()) reports += text.find("\"smile\"") != std::string::npos;
  EXPECT_EQ(reports, 1);
  LogManager::ResetForTests();
}

TEST(UIExpressionConfigTest, TheLoaderStepMakesTheTableTheChatReads) {
  engine::Engine engine;
  EXPECT_FALSE(UiPorts::Expressions().GetTab(1));
  ConfigTableFactory::RunTextStep("UIExpressionConfig", "ID\tSpriteName\tFrameIndex\r\n1\tsmile\t0|1|2\r\n9\tnod\t\r\n");
  ASSERT_TRUE(UIExpressionConfig::Instance.get());
  EXPECT_TRUE(UIExpressionConfig::Instance->GetTab("smile"));
  std::optional<UIExpressionRow> row = UiPorts::Expressions().GetTab(1);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->SpriteName, "smile");
  EXPECT_EQ(row->FrameIndex, (std::vector<int>{0, 1, 2}));
  ASSERT_TRUE(UiPorts::Expressions().GetTab(9));
  // The missing frame list of row 9 reaches facade callers as an empty vector.
  EXPECT_TRUE(UiPorts::Expressions().GetTab(9)->FrameIndex.empty());
}

}  // namespace
