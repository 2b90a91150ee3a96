/*
 * Ways are kept as lines of text with an id, a map id and a list of points, parted by tabs. These
 * tests take lines through loading and saving, replace the ways of one map, and check that bad
 * lines are skipped with a warning while the good ones around them still load.
 */
#include "tools/editors/WayConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/CapturedLog.h"

using editors::WayConfig;
using editors::WayTab;
using engine::Vector2;

namespace {

std::vector<int> Ids(const std::vector<WayTab>& tabs) {
  std::vector<int> ids;
  for (const auto& t : tabs) ids.push_back(t.Id);
  return ids;
}

}  // namespace

TEST(WayConfigTest, ALineRoundTrips) {
  WayTab tab;
  ASSERT_TRUE(tab.Load("7\t1001\t12.5;30|14;31.25"));
  EXPECT_EQ(tab.Id, 7);
  EXPECT_EQ(tab.MapId, 1001);
  ASSERT_EQ(tab.Positions.size(), 2u);
  EXPECT_EQ(tab.Positions[1].x, 14.0f);
  EXPECT_EQ(tab.Positions[1].y, 31.25f);
  EXPECT_EQ(tab.Save(), "7\t1001\t12.5;30|14;31.25");

  // An empty third column is a way without points, written back as it stands.
  ASSERT_TRUE(tab.Load("3\t1001\t"));
  EXPECT_TRUE(tab.Positions.empty());
  EXPECT_EQ(tab.Save(), "3\t1001\t");
  // Numbers are written in their shortest exact form.
  tab.Positions = {{-0.1f, 1e-3f}};
  WayTab back;
  // Compared exactly, not within a tolerance: the written text must bring back the same floats.
  ASSERT_TRUE(back.Load(tab.Save()));
  EXPECT_EQ(back.Positions[0].x, -0.1f);
  EXPECT_EQ(back.Positions[0].y, 1e-3f);
}

TEST(WayConfigTest, TheTableEndsEveryLineWithCrLfAndALaterIdReplacesAnEarlier) {
  WayConfig config;
  config.LoadText("9\t1002\t1;2\r\n7\t1001\t12.5;30|14;31.25\r\n9\t1001\t5;6\r\n");
  ASSERT_EQ(config.Tabs.size(), 2u);
  EXPECT_EQ(config.Tabs.at(9).MapId, 1001);
  // Ways are saved in order of id, so 7 comes before 9 although 9 was read first. Only the later
  // line for 9 is left, with its new map.
  EXPECT_EQ(config.Save(), "7\t1001\t12.5;30|14;31.25\r\n9\t1001\t5;6\r\n");

  WayConfig again;
  again.LoadText(config.Save());
  EXPECT_EQ(again.Save(), config.Save());
  EXPECT_EQ(WayConfig{}.Save(), "");
}

TEST(WayConfigTest, SetTabsByMapReplacesOnlyThatMapsWays) {
  WayConfig config;
  config.LoadText("1\t1001\t\r\n2\t1002\t\r\n3\t1001\t1;1\r\n");
  EXPECT_EQ(Ids(config.GetTabsByMap(1001)), (std::vector<int>{1, 3}));
  // An empty list removes the ways of map 1001 altogether, while way 2 on the other map stays.
  config.SetTabsByMap(1001, {});
  EXPECT_EQ(Ids(config.GetTabsByMap(1001)), std::vector<int>{});
  EXPECT_EQ(Ids(config.GetTabsByMap(1002)), std::vector<int>{2});

  std::vector<WayTab> edited = {WayTab{5, 1001, {{1, 2}}}};
  config.SetTabsByMap(1001, edited);
  EXPECT_EQ(config.Save(), "2\t1002\t\r\n5\t1001\t1;2\r\n");
}

TEST(WayConfigTest, LinesThatAreNotNumbersAreSkippedWithAWarning) {
  const std::vector<std::string> lines = {
      "1\t1001\t1;2",  "x\t1001\t1;2",   "2\tmap\t1;2",  "3\t1001\t1;y", "4\t1001\t1;2|",
      "5\t1001\t1;2;3", "6\t1001\tnan;1", "7",           "",             "8\t1001\t 1;2",
      "9\t1001\t3;4"};
  WayConfig config;
  logtest::CapturedLog log;
  config.Load(lines);
  EXPECT_EQ(Ids(config.GetTabsByMap(1001)), (std::vector<int>{1, 9}));
  // Eleven lines go in, and only ids 1 and 9 load. The other nine each give one warning, the empty
  // line included; a space before a number, a third coordinate or a trailing bar is enough to lose
  // the line.
  EXPECT_EQ(log.Count(engine::LogType::Warning, "way lines: line"), 9);
  // Lines are counted from 1, so the line at index 1 is reported as 2.
  EXPECT_EQ(log.Count(engine::LogType::Warning, "line 2 skipped: the id 'x'"), 1);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "line 4 skipped: the point '1;y'"), 1);

  // A way read from a bad line keeps what it held.
  WayTab tab{4, 1001, {{1, 1}}};
  // The id and the map are good and only the point fails, yet the way's old point survives.
  EXPECT_FALSE(tab.Load("4\t1001\t1;"));
  EXPECT_EQ(tab.Positions.size(), 1u);
}
