/*
 * Pins the geometry that trims a jump area against the walkable outline and the obstacles of a
 * walk map. GetOrder reads the winding of a ring, GetAreaCollisionType sorts a pair of areas into
 * three codes, and ClipArea cuts one pair, changing both in place: the jump area gets a new ring,
 * the other gains the crossing points as corners. ClipJumpArea applies the cuts within a SceneData
 * to the jump area at a given index. Expected rings are compared as plain vectors, so a different
 * start corner or direction fails just as a wrong shape does.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/log/CapturedLog.h"
#include "walkmap/SceneData.h"
#include "walkmap/tools/ColliderAreaClip.h"

using engine::Vector2;
using AreaType = SceneData::AreaTypeEnum;
using Area = SceneData::TerrainColliderArea;
using ColliderAreaClip::ClipArea;
using ColliderAreaClip::ClipJumpArea;
using ColliderAreaClip::GetAreaCollisionType;
using ColliderAreaClip::GetOrder;

namespace {

Area MakeArea(AreaType type, std::vector<Vector2> corners) {
  Area a;
  a.AreaType = type;
  a.Points = std::move(corners);
  // The box comes from the corners, so it has to be set after they are assigned.
  a.SetAABB();
  return a;
}

Area Square(AreaType type, float x0, float y0, float x1, float y1, bool ccw = true) {
  std::vector<Vector2> c = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  // Both orders start at (x0, y0) and differ in direction alone; with y up the default is
  // counterclockwise.
  if (!ccw) c = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
  return MakeArea(type, c);
}

}  // namespace

TEST(ColliderAreaClipTest, WindingIsTakenAtTheCornerOfLargestX) {
  EXPECT_TRUE(GetOrder(MakeArea(AreaType::Jump, {{0, 0}, {1, 0}, {1, 1}, {0, 1}})));
  EXPECT_FALSE(GetOrder(MakeArea(AreaType::Jump, {{0, 1}, {1, 1}, {1, 0}, {0, 0}})));
  // (4, 2) turns left, with cross product 4 x 2 - 2 x (-4) = 16, while the notch at (1, 2) turns
  // right. Judging the ring by the notch would give the opposite answer.
  EXPECT_TRUE(GetOrder(MakeArea(AreaType::Jump, {{0, 0}, {4, 2}, {0, 4}, {1, 2}}))) << "concave";
}

TEST(ColliderAreaClipTest, HowTwoAreasLie) {
  const Area jump = Square(AreaType::Jump, 0, 0, 4, 4);
  struct Case {
    const char* what;
    Area other;
    // 0 is apart, 1 crossing, 2 one inside the other. The first three cases want 2 although they
    // lie far from the jump area, so for them the type decides and not the position.
    int32_t want;
  } cases[] = {
      {"a door, wherever it is", Square(AreaType::Door, 50, 50, 60, 60), 2},
      {"a walkable outline", Square(AreaType::Move, 50, 50, 60, 60), 2},
      {"a multilayer zone", Square(AreaType::MultiLayer, 50, 50, 60, 60), 2},
      {"apart", Square(AreaType::CannotMove, 10, 10, 12, 12), 0},
      {"crossing", Square(AreaType::CannotMove, 2, 2, 6, 6), 1},
      {"inside the jump area", Square(AreaType::CannotMove, 1, 1, 2, 2), 2},
      {"around the jump area", Square(AreaType::FlyOnly, -1, -1, 8, 8), 2},
  };
  for (const Case& c : cases) EXPECT_EQ(GetAreaCollisionType(jump, c.other), c.want) << c.what;
}

TEST(ColliderAreaClipTest, AJumpAreaAcrossAnOutlineKeepsTheInsideHalf) {
  // The outline's west edge runs at x = 2 through the square (0, 0)-(4, 4).
  for (bool outlineCcw : {true, false}) {
    Area jump = Square(AreaType::Jump, 0, 0, 4, 4);
    Area outline = Square(AreaType::Move, 2, -2, 10, 6, outlineCcw);
    ASSERT_TRUE(ClipArea(jump, outline, true));
    std::vector<Vector2> want = {{4, 4}, {2, 4}, {2, 0}, {4, 0}};
    if (!outlineCcw) want = {{4, 0}, {2, 0}, {2, 4}, {4, 4}};  // the square walked reversed
    EXPECT_EQ(jump.Points, want) << "outline ccw " << outlineCcw;
    // The box stores its centre and half its size: x from 2 to 4 gives 3 and 1.
    EXPECT_FLOAT_EQ(jump.AABB.X, 3);
    EXPECT_FLOAT_EQ(jump.AABB.Width, 1);
    // The outline gains the two crossings as corners.
    EXPECT_EQ(outline.Points.size(), 6u);
    EXPECT_NE(std::find(outline.Points.begin(), outline.Points.end(), Vector2(2, 0)), outline.Points.end());
    EXPECT_NE(std::find(outline.Points.begin(), outline.Points.end(), Vector2(2, 4)), outline.Points.end());
  }
}

TEST(ColliderAreaClipTest, AJumpAreaOverAnObstacleLosesThePartInside) {
  Area jump = Square(AreaType::Jump, 0, 0, 4, 4);
  Area rock = Square(AreaType::CannotMove, 2, -2, 10, 6);
  ASSERT_TRUE(ClipArea(jump, rock, true));
  // The kept part is x from 0 to 2, listed clockwise although both inputs are counterclockwise.
  EXPECT_EQ(jump.Points, (std::vector<Vector2>{{0, 4}, {2, 4}, {2, 0}, {0, 0}}));
  EXPECT_FLOAT_EQ(jump.AABB.X, 1);
  EXPECT_EQ(rock.Points.size(), 6u);
}

TEST(ColliderAreaClipTest, WithoutACrossingBothAreasStay) {
  struct Case {
    const char* what;
    Area other;
  } cases[] = {
      {"wholly inside the outline", Square(AreaType::Move, -5, -5, 10, 10)},
      {"wholly outside the outline", Square(AreaType::Move, 20, 20, 30, 30)},
      {"around an obstacle", Square(AreaType::CannotMove, 1, 1, 2, 2)},
  };
  for (Case& c : cases) {
    Area jump = Square(AreaType::Jump, 0, 0, 4, 4);
    const std::vector<Vector2> before = jump.Points, otherBefore = c.other.Points;
    // False means that nothing was cut, not that the area lies on walkable ground: the second case
    // is wholly outside and gives the same answer.
    EXPECT_FALSE(ClipArea(jump, c.other, true)) << c.what;
    EXPECT_EQ(jump.Points, before) << c.what;
    EXPECT_EQ(c.other.Points, otherBefore) << c.what;
  }
}

TEST(ColliderAreaClipTest, ARingWithNoCornerOnTheKeptSideLeavesBothAreas) {
  // The triangle only touches the outline at its west corner: crossings, but no corner of it
  // lies inside the outline, so there is nowhere to start the walk.
  logtest::CapturedLog log;
  Area jump = MakeArea(AreaType::Jump, {{4, 2}, {8, 0}, {8, 4}});
  Area outline = Square(AreaType::Move, 0, 0, 4, 4);
  const std::vector<Vector2> before = jump.Points;
  EXPECT_FALSE(ClipArea(jump, outline, true));
  EXPECT_EQ(jump.Points, before);
  EXPECT_EQ(outline.Points.size(), 4u);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "no corner of the clipped area"), 1);
}

TEST(ColliderAreaClipTest, ClipJumpAreaTrimsAgainstEveryOutlineAndObstacleInTurn) {
  SceneData data;
  data.MoveAreaData.push_back(Square(AreaType::Move, 2, -2, 10, 6));        // 0: walkable east of x = 2
  data.MoveAreaData.push_back(Square(AreaType::Jump, 0, 0, 4, 4));          // 1: the pad
  data.MoveAreaData.push_back(Square(AreaType::CannotMove, 3, -1, 10, 2));  // 2: a rock in its south-east
  data.MoveAreaData.push_back(Square(AreaType::Door, 0, 0, 4, 4));          // 3: doors do not clip
  ClipJumpArea(data, 1, true);
  const Area& pad = data.MoveAreaData[1];
  // What stays: x from 2 to 4, without the rock's corner x > 3, y < 2.
  for (Vector2 p : pad.Points) {
    EXPECT_GE(p.x, 2) << p.ToString();
    // Strict bounds let corners on the rock's edge pass, such as (3, 0) and (3, 2).
    EXPECT_FALSE(p.x > 3 && p.y < 2) << p.ToString();
  }
  // The outline leaves x from 2 to 4, then the rock takes the south-east: (2, 0), (3, 0), (3, 2),
  // (4, 2), (4, 4), (2, 4).
  EXPECT_EQ(pad.Points.size(), 6u);
  EXPECT_EQ(data.MoveAreaData[3].Points.size(), 4u);
}
