/*
 * Exercises the way point graph by itself: placing, linking, deleting, saving, loading and parsing
 * link texts. Lines() gives the links as "from,to" texts in the order they were added, and the
 * tests compare whole lists, so that order counts. Numbering depends on the origin: points placed
 * in a new graph start at 1, loaded ones at 0.
 */
#include "tools/editors/WayPointGraph.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/log/CapturedLog.h"

using editors::WayPointGraph;
using engine::Vector2;
using Links = std::vector<std::string>;

TEST(WayPointGraphTest, PlacedPointsChainAndDeletedIdsAreNotReused) {
  WayPointGraph g;
  EXPECT_EQ(g.PlaceWayPoint({0, 0}), 1);
  EXPECT_EQ(g.Lines(), Links{});
  EXPECT_EQ(g.PlaceWayPoint({1, 0}), 2);
  EXPECT_EQ(g.Lines(), Links{"1,2"});
  EXPECT_EQ(g.PlaceWayPoint({2, 0}), 3);

  EXPECT_TRUE(g.DeleteWayPoint(2));
  EXPECT_EQ(g.Lines(), Links{});
  EXPECT_EQ(g.PlaceWayPoint({3, 0}), 4);
  EXPECT_EQ(g.Lines(), Links{"3,4"});
  EXPECT_FALSE(g.DeleteWayPoint(2));
}

TEST(WayPointGraphTest, LinksAreUndirectedAndNeedBothEnds) {
  WayPointGraph g;
  for (int i = 0; i < 3; ++i) g.PlaceWayPoint({float(i), 0});
  g.AddWayPointLines(1, 3);
  g.AddWayPointLines(3, 1);
  // Of these four calls only the first adds a link: 3-1 and 2-1 exist already the other way round,
  // and 9 is no point.
  g.AddWayPointLines(2, 1);
  g.AddWayPointLines(1, 9);
  EXPECT_EQ(g.Lines(), (Links{"1,2", "2,3", "1,3"}));

  // Unlinking (the middle click) keeps the way point.
  g.RemoveWayPointLines(1);
  EXPECT_EQ(g.Lines(), Links{"2,3"});
  EXPECT_TRUE(g.IsRegistered(1));
  g.RemoveWayPointLines(9);
  EXPECT_EQ(g.Lines(), Links{"2,3"});
}

TEST(WayPointGraphTest, SaveRenumbersInAscendingIdOrderAndLoadRestoresThatNumbering) {
  WayPointGraph g;
  g.PlaceWayPoint({1, 1});
  g.PlaceWayPoint({2, 2});
  g.PlaceWayPoint({3, 3});
  g.PlaceWayPoint({4, 4});
  g.DeleteWayPoint(3);
  // Deleting 3 took both its links along, so 2 and 4 are joined by hand. Saving then maps ids 1,
  // 2, 4 to 0, 1, 2, and link "2,4" becomes {1, 2}.
  g.AddWayPointLines(2, 4);
  ASSERT_EQ(g.Lines(), (Links{"1,2", "2,4"}));

  SceneData data;
  // Old content that saving must replace, not extend.
  data.WayPoints = {{9, 9}};
  data.WayLines = {{7, 7}};
  g.SaveWayPoint(data);
  ASSERT_EQ(data.WayPoints.size(), 3u);
  EXPECT_EQ(data.WayPoints[2], (Vector2{4, 4}));
  EXPECT_EQ(data.WayLines, (std::vector<std::pair<uint16_t, uint16_t>>{{0, 1}, {1, 2}}));

  WayPointGraph loaded;
  loaded.PlaceWayPoint({5, 5});
  loaded.LoadWayPoint(data);
  EXPECT_EQ(loaded.Points().size(), 3u);
  EXPECT_EQ(loaded.Points().at(0), (Vector2{1, 1}));
  EXPECT_EQ(loaded.Lines(), (Links{"0,1", "1,2"}));
  // The next free id, one past the loaded 0 to 2.
  EXPECT_EQ(loaded.MaxKey(), 3);
  EXPECT_EQ(loaded.PlaceWayPoint({6, 6}), 3);
  EXPECT_EQ(loaded.Lines().back(), "2,3");
}

TEST(WayPointGraphTest, IdsPastTheSixteenBitNumberingAreRefusedWithAnError) {
  SceneData data;
  // These points take ids 0 to kMaxId - 1, which leaves room for exactly one more.
  data.WayPoints.assign(WayPointGraph::kMaxId, Vector2{});
  WayPointGraph g;
  g.LoadWayPoint(data);
  EXPECT_EQ(g.PlaceWayPoint({1, 1}), WayPointGraph::kMaxId);

  logtest::CapturedLog log;
  EXPECT_EQ(g.PlaceWayPoint({2, 2}), std::nullopt);
  EXPECT_EQ(log.Count(engine::LogType::Error, "65535"), 1);
  EXPECT_EQ(g.Points().size(), size_t(WayPointGraph::kMaxId) + 1);
}

TEST(WayPointGraphTest, MalformedLinkTextsAreNotLinks) {
  for (const char* text : {"", "1", "1,", ",2", "1,2,3", "a,2", "1 ,2"})
    EXPECT_EQ(WayPointGraph::ParseLink(text), std::nullopt) << text;
  // Only the form is checked here, so a negative number passes.
  EXPECT_EQ(WayPointGraph::ParseLink("12,-3"), (std::pair{12, -3}));
}
