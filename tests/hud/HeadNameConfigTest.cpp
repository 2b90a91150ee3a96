/*
 * Loads a small tab-separated table through the config factory and checks that cells reach their
 * fields by header name, whatever the column order, and that a role kind's enum number serves as
 * the row ID in lookups.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/ConfigTableFactory.h"
#include "engine/core/Engine.h"
#include "hud/HeadName.h"
#include "hud/HeadNameConfig.h"

namespace {

TEST(HeadNameConfigTest, RowsGiveTheLineStylesOfEachRoleKind) {
  engine::Engine engine;
  std::shared_ptr<ConfigBase> made = ConfigTableFactory::MakeTable("HeadNameConfig");
  // The factory publishes the table it makes as the shared instance, so the rows loaded through
  // made are the ones GetTab reads below.
  ASSERT_EQ(HeadNameConfig::Instance.get(), made.get());
  // Columns in an order of their own; a short line, an empty and a non-numeric guild cell.
  made->LoadConfig(
      "name\tID\ttitle\tguild\ttype\tfightname\tfighthead\tfightguild\r\n"
      "1\t0\t2\t3\t7\t4\t5\t6\r\n"
      "11\t3\t12\t\t7\r\n"
      "21\t4\t22\tx\r\n"
      "31\t9\r\n"
      "99\t3\t98\t97\t7\r\n");
  // Expected values follow the header, not the position: in the first row 5 lies under fighthead
  // and is read as FightTitle. Cells that a short line leaves out read as 0.
  struct Case {
    HeadName::HeadType id;
    int32_t name, title, guild, type, fightName, fightTitle, fightGuild;
  } cases[] = {
      {HeadName::HeadType::playerSelf, 1, 2, 3, 7, 4, 5, 6},
      {HeadName::HeadType::guildMember, 99, 98, 97, 7, 0, 0, 0},  // the later row of an id
      {HeadName::HeadType::playerNormal, 21, 22, 0, 0, 0, 0, 0},
      {HeadName::HeadType::teleport, 31, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.id));
    std::shared_ptr<HeadNameTab> row = HeadNameConfig::Instance->GetTab(static_cast<int32_t>(c.id));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Name, c.name);
    EXPECT_EQ(row->Title, c.title);
    EXPECT_EQ(row->Guild, c.guild);
    EXPECT_EQ(row->Type, c.type);
    EXPECT_EQ(row->FightName, c.fightName);
    EXPECT_EQ(row->FightTitle, c.fightTitle);
    EXPECT_EQ(row->FightGuild, c.fightGuild);
  }
  // No row has ID 12, and the lookup gives null instead of a default row.
  EXPECT_FALSE(HeadNameConfig::Instance->GetTab(12));
}

}  // namespace
