// The monster animation-state table read from its text: columns by title, defaults of missing
// columns, the later of two rows with one id, and its boolean cells.
#include <gtest/gtest.h>

#include "animation/MonsterAnimationStateConfig.h"
#include "core/ConfigTableFactory.h"
#include "engine/core/Engine.h"

namespace {

TEST(MonsterAnimationStateConfigTest, RowsReadTheirColumnsByTitleInAnyOrder) {
  engine::Engine engine;
  auto table = std::dynamic_pointer_cast<MonsterAnimationStateConfig>(
      ConfigTableFactory::MakeTable("MonsterAnimationStateConfig"));
  ASSERT_TRUE(table);
  // Making the table through the factory also makes it the shared instance.
  EXPECT_EQ(MonsterAnimationStateConfig::Instance.value(), table);
  // The titles are deliberately not in field order: ID is the twelfth column, and its cell 3 is
  // the key for GetTab below.
  table->LoadConfig(
      "Script\tRelaxLoopTimeAction\tRelaxAction\tRelaxLoopTimeBubble\tRelaxBubble\tRelaxLoopTime\tRelaxAnim\t"
      "ClampAnim\tEndAnim\tLoopAnim\tBeginAnim\tID\tAction\r\n"
      "7\t10\t42\t6.5\tgreeting\t4\tyawn\t1\tgetup\tsit\tsitdown\t3\t88\r\n");
  const auto row = table->GetTab(3);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->BeginAnim, "sitdown");
  EXPECT_EQ(row->LoopAnim, "sit");
  EXPECT_EQ(row->EndAnim, "getup");
  EXPECT_TRUE(row->ClampAnim);
  EXPECT_EQ(row->RelaxAnim, "yawn");
  EXPECT_FLOAT_EQ(row->RelaxLoopTime, 4);
  EXPECT_EQ(row->RelaxBubble, "greeting");
  EXPECT_FLOAT_EQ(row->RelaxLoopTimeBubble, 6.5f);
  EXPECT_EQ(row->RelaxAction, 42);
  EXPECT_FLOAT_EQ(row->RelaxLoopTimeAction, 10);
  EXPECT_EQ(row->Action, 88);
  EXPECT_EQ(row->Script, 7);
  // An id without a row gives an empty pointer, so callers must check before reading.
  EXPECT_FALSE(table->GetTab(4));
}

TEST(MonsterAnimationStateConfigTest, MissingColumnsReadAsNothingAndTheLaterRowOfAnIdWins) {
  // A tab made in code starts with Script at -1, while the one read below without that column has
  // 0, so loading overwrites the initial value even when the column is missing.
  EXPECT_EQ(MonsterAnimationStateTab().Script, -1);  // a row made without text
  MonsterAnimationStateConfig table;
  // Both rows have id 5, and the second replaces the first as a whole: "stretch" and 3 remain, and
  // the table keeps one entry.
  table.LoadConfig("ID\tRelaxAnim\tRelaxLoopTime\r\n5\tyawn\tsoon\r\n5\tstretch\t3\r\n");
  const auto row = table.GetTab(5);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->RelaxAnim, "stretch");
  EXPECT_FLOAT_EQ(row->RelaxLoopTime, 3);
  EXPECT_EQ(row->Script, 0);  // no "Script" column: no script
  EXPECT_EQ(row->Action, 0);
  EXPECT_TRUE(row->LoopAnim.empty());
  EXPECT_EQ(table.allTabs.size(), 1u);
  table.LoadConfig("ID\tRelaxLoopTime\r\n6\tsoon\r\n");
  EXPECT_FLOAT_EQ(table.GetTab(6)->RelaxLoopTime, 0);  // a cell that does not parse
}

TEST(MonsterAnimationStateConfigTest, ClampIsTrueForOneOrATrueText) {
  const std::pair<const char*, bool> cases[] = {{"1", true},  {"True", true}, {"true", true}, {"0", false},
                                                {"yes", false}, {"", false},   {"2", false}};
  for (const auto& [cell, clamped] : cases) {
    // A new table for each cell keeps an earlier row 1 from answering for this one. "2" and "yes"
    // show that neither a nonzero number nor any other text counts as true.
    MonsterAnimationStateConfig table;
    table.LoadConfig(std::string("ID\tClampAnim\r\n1\t") + cell + "\r\n");
    ASSERT_TRUE(table.GetTab(1)) << cell;
    EXPECT_EQ(table.GetTab(1)->ClampAnim, clamped) << cell;
  }
}

}  // namespace
