/*
 * Checks how tab-separated table text becomes typed rows. The tests build small tables in memory,
 * a header line followed by CR LF rows, load them and look rows up by ID with GetTab, which yields
 * null for an ID the table lacks. MapRow does this for the map table, so its tests can state just
 * the columns they care about. The remaining tests cover strict items, repeated keys, what
 * survives a failed load, and the static instance pointer that a newly made table takes over.
 */
#include <gtest/gtest.h>

#include "core/ConstConfig.h"
#include "core/MapConfig.h"
#include "core/MineNpcConfig.h"
#include "core/TeleportNpcConfig.h"
#include "core/TitleConfig.h"
#include "core/TransformConfig.h"

namespace {

// Builds a table of one row with ID 1. `titles` and `cells` must list the same columns in the same
// order, separated by tabs. The table is a local, so the returned pointer is what keeps the row
// alive for the caller.
std::shared_ptr<MapTab> MapRow(const std::string& titles, const std::string& cells) {
  MapConfig t;
  t.LoadConfig("ID\t" + titles + "\r\n1\t" + cells + "\r\n");
  return t.GetTab(1);
}

TEST(SmallTablesTest, MapCubeMapPositionNeedsTwoNumbers) {
  struct Case {
    std::string cell;
    engine::Vector2 pos;
  };
  // Fewer than two parts leave the default (400, 400), as with "7". Parts past the second are
  // ignored, and a part that is no number reads as 0 instead of failing the load: "1.5|x" gives
  // (1.5, 0).
  const Case cases[] = {{"", {400, 400}}, {"7", {400, 400}}, {"10|20|30", {10, 20}}, {"1.5|x", {1.5f, 0}}};
  for (const Case& c : cases) {
    auto row = MapRow("cubemap", c.cell);
    ASSERT_NE(row, nullptr);
    EXPECT_FLOAT_EQ(row->CubeMapPos.x, c.pos.x) << c.cell;
    EXPECT_FLOAT_EQ(row->CubeMapPos.y, c.pos.y) << c.cell;
  }
  EXPECT_FLOAT_EQ(MapRow("width", "5")->CubeMapPos.x, 400) << "column absent";
}

TEST(SmallTablesTest, MapChangeMapListLinksNeighboursInColumnOrder) {
  auto row = MapRow("ChangeMapList", "1002;35.5;80|1003;1;2|1002;3;4|1001;5;6");
  ASSERT_EQ(row->ChangeMapList.size(), 3u);
  // Routes are searched in the column's order: a repeated target keeps its first place and the
  // later point.
  EXPECT_EQ(row->ChangeMapList[0].first, 1002);
  EXPECT_FLOAT_EQ(row->ChangeMapList[0].second.x, 3);
  EXPECT_FLOAT_EQ(row->ChangeMapList[0].second.y, 4);
  EXPECT_EQ(row->ChangeMapList[1].first, 1003);
  EXPECT_EQ(row->ChangeMapList[2].first, 1001);
  EXPECT_FLOAT_EQ(row->ChangeMapPoint(1003)->x, 1);
  EXPECT_FLOAT_EQ(row->ChangeMapPoint(1003)->y, 2);
  EXPECT_FALSE(row->ChangeMapPoint(1004));
  EXPECT_TRUE(MapRow("ChangeMapList", "")->ChangeMapList.empty());
  // A separator at the end adds no empty item, which the strict item rule would otherwise reject.
  EXPECT_EQ(MapRow("ChangeMapList", "1002;35.5;80|")->ChangeMapList.size(), 1u);
}

TEST(SmallTablesTest, MapChangeMapListItemsAreStrict) {
  // An item needs three numeric fields: these cells have two fields, a bad second field, a bad
  // first field and one field. The bad row sits between two good ones, which shows that loading
  // stops there: row 1 is kept and row 3 is not reached.
  for (const char* cell : {"1002;35.5", "1002;x;80", "a;1;2", "1002"}) {
    MapConfig t;
    EXPECT_THROW(t.LoadConfig(std::string("ID\tChangeMapList\r\n1\t1;2;3\r\n2\t") + cell + "\r\n3\t4;5;6\r\n"),
                 ConfigTableError)
        << cell;
    EXPECT_NE(t.GetTab(1), nullptr) << "rows before the faulty one stay";
    EXPECT_EQ(t.GetTab(3), nullptr);
  }
}

TEST(SmallTablesTest, MapRowReadsItsColumns) {
  // Thirteen titles and thirteen cells. The empty cells still need their tabs, or the values after
  // them would slide into the wrong columns.
  auto row = MapRow(
      "ClientPath\tClientPathNight\tareamapid\tareamapidnight\tmap_detail_type\twidth\theight\tchange_type\t"
      "FindPathWayPointLength\tSceneMusic\tfly_height\tclient_prefab\tis_ryx_high_load",
      "Scene/a.unity\t\t1|2;3\t\t3\t512\t256\t1\t2.5\t\t40\tp1.prefab|p2.prefab\t1");
  EXPECT_EQ(row->Path, "Scene/a.unity");
  EXPECT_EQ(row->PathNight, "");
  // Both '|' and ';' separate the numbers of this list.
  EXPECT_EQ(row->AreaMapIDList, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_TRUE(row->AreaMapIDListNight.empty());
  EXPECT_EQ(row->map_detail_type, 3);
  EXPECT_EQ(row->Width, 512);
  EXPECT_EQ(row->Height, 256);
  EXPECT_EQ(row->ChangeType, 1);
  EXPECT_FLOAT_EQ(row->FindPathWayPointLength, 2.5f);
  EXPECT_EQ(row->SceneMusic, std::nullopt) << "empty cell: no scene music";
  EXPECT_FLOAT_EQ(row->FlyLimit, 40);
  EXPECT_EQ(row->ClientPrefab, (std::vector<std::string>{"p1.prefab", "p2.prefab"}));
  EXPECT_EQ(row->isRyxHighLoad, 1);
  EXPECT_FLOAT_EQ(MapRow("width", "1")->FindPathWayPointLength, 0);
}

TEST(SmallTablesTest, TitleTransformMineAndTeleportRows) {
  TitleConfig titles;
  // The column names differ from the field names: `texiao` fills Texiao and `text` fills
  // HeadNameText.
  titles.LoadConfig("ID\tname\tdesc\ttexiao\ttext\tHeadNameTextStyle\tForceShow\r\n"
                    "7\tHero\tD\tfx/title.prefab\ttitle_key\t4\tTrue\r\n");
  auto title = titles.GetTab(7);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->Texiao, "fx/title.prefab");
  EXPECT_EQ(title->HeadNameText, "title_key");
  EXPECT_EQ(title->HeadNameTextStyle, 4);
  EXPECT_TRUE(title->ForceShow);
  EXPECT_EQ(titles.GetTab(8), nullptr);

  TransformConfig transforms;
  transforms.LoadConfig("ID\tsurface\r\n3\troles/a.txt||roles/c.txt\r\n");
  auto tr = transforms.GetTab(3);
  // The empty part between the two bars is kept, so "roles/c.txt" stays at index 2.
  EXPECT_EQ(tr->Surface, (std::vector<std::string>{"roles/a.txt", "", "roles/c.txt"}));
  EXPECT_FLOAT_EQ(tr->Scale, 0) << "no scale column";

  MineNpcConfig mines;
  mines.LoadConfig("ID\tsurface\tname\r\n1\tore.prefab\tOre\r\n");
  EXPECT_EQ(mines.GetTab(1)->Surface, "ore.prefab");
  EXPECT_EQ(mines.GetTab(1)->name, "Ore");

  TeleportNpcConfig teleports;
  teleports.LoadConfig("ID\tSurface\tname\tsub_type\ttarget_id\r\n2\tt.prefab\tGate\t3\t1005\r\n");
  // The field teleport_type is read from the column `sub_type`.
  EXPECT_EQ(teleports.GetTab(2)->teleport_type, 3);
  EXPECT_EQ(teleports.GetTab(2)->target_id, 1005);
}

TEST(SmallTablesTest, ATableMadeLaterIsTheInstance) {
  // Holding both pointers keeps both tables alive, so the inequality below can't be upset by a
  // reused address.
  auto first = NewConfigInstance<MapConfig>();
  auto second = NewConfigInstance<MapConfig>();
  EXPECT_EQ(MapConfig::Instance, second);
  EXPECT_NE(first, second);
  // The instance pointer is static and would carry this table into later tests.
  MapConfig::Instance.reset();
}

TEST(SmallTablesTest, ConstConfigKeysAndValues) {
  ConstConfig c;
  c.Load("ID\tKey\tValue\r\n1\tSoundMaxDist\t45.5\r\n2\tSoundCurveKey\t0,1|1,0\r\n");
  // GetValue searches by the Key column, GetTab by the ID column.
  EXPECT_EQ(c.GetValue("SoundMaxDist"), "45.5");
  EXPECT_EQ(c.GetValue("SoundCurveKey"), "0,1|1,0");
  EXPECT_EQ(c.GetValue("absent"), "");
  EXPECT_EQ(c.GetTab(2)->key, "SoundCurveKey");
  EXPECT_EQ(c.GetTab(3), nullptr);

  ConstConfig dup;
  // The repeated key in row 3 raises the error, yet the first value of A and the row for B remain
  // readable.
  EXPECT_THROW(dup.Load("ID\tKey\tValue\r\n1\tA\t1\r\n2\tB\t2\r\n3\tA\t3\r\n"), ConfigTableError);
  EXPECT_EQ(dup.GetValue("A"), "1");
  EXPECT_EQ(dup.GetValue("B"), "2");
}

}  // namespace
