/*
 * Feeds mouse actions to the click handler and reads the results back from a real way point graph.
 * The fixture places three points in a row, so each test starts with ids 1 to 3 chained by two
 * links. Clicks name a point by its id as text, and nullopt stands for a click on nothing.
 */
#include "tools/editors/WayPointClicks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using editors::WayPointClicks;
using editors::WayPointGraph;
using Links = std::vector<std::string>;

namespace {

class WayPointClicksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (float x : {0.f, 1.f, 2.f}) clicks.LeftReleased(engine::Vector2{x, 0});
    ASSERT_EQ(graph.Lines(), (Links{"1,2", "2,3"}));
  }
  WayPointGraph graph;
  // Built from graph, so it has to be declared after it.
  WayPointClicks clicks{graph};
};

TEST_F(WayPointClicksTest, ShortRightClickDeletesAMiddleClickOnlyUnlinks) {
  clicks.LeftReleased(std::nullopt);  // a click on nothing places nothing
  EXPECT_EQ(graph.Points().size(), 3u);

  clicks.MiddleReleased("2");
  EXPECT_EQ(graph.Lines(), Links{});
  EXPECT_TRUE(graph.IsRegistered(2));

  clicks.RightPressed(10.0f);
  clicks.RightReleased(10.5f, "3");  // a camera drag
  EXPECT_TRUE(graph.IsRegistered(3));
  clicks.RightPressed(11.0f);
  // Held for 0.39 s this deletes, while the 0.5 s above did not.
  clicks.RightReleased(11.39f, "3");
  EXPECT_FALSE(graph.IsRegistered(3));
  clicks.RightPressed(12.0f);
  // Reading "2a" only up to its first letter would delete point 2.
  for (const char* name : {"", "x", "2a", "7"}) clicks.RightReleased(12.1f, std::string(name));
  EXPECT_EQ(graph.Points().size(), 2u);
}

TEST_F(WayPointClicksTest, LinkModeChoosesAFirstEndThenLinksOrDropsIt) {
  clicks.LinkClick("3");
  EXPECT_EQ(clicks.ClickFirst(), 3);
  clicks.LinkClick("3");         // the first end itself
  clicks.LinkClick("wall");      // not a marker
  EXPECT_EQ(clicks.ClickFirst(), 3);
  clicks.LinkClick("1");
  EXPECT_EQ(graph.Lines(), (Links{"1,2", "2,3", "3,1"}));
  EXPECT_EQ(clicks.ClickFirst(), -1);

  // The link back exists already: nothing is added, but the choice ends.
  clicks.LinkClick("1");
  clicks.LinkClick("3");
  EXPECT_EQ(graph.Lines().size(), 3u);
  EXPECT_EQ(clicks.ClickFirst(), -1);

  clicks.LinkClick("2");
  clicks.LinkClick(std::nullopt);
  EXPECT_EQ(clicks.ClickFirst(), -1);
}

}  // namespace
