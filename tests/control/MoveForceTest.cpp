/*
 * Checks the table of move forces and the manager that keeps the active ones by unique id. The
 * tests load a small table, add forces directly or through the scene manager, and ask which forces
 * act at a point. The manager answers with null when it holds no force, otherwise with a list that
 * it fills anew on the next call. The table must be loaded before forces are added, because a
 * force whose row is not found is ignored.
 */
#include <gtest/gtest.h>

#include "control/ControlTestWorld.h"
#include "control/MoveForceConfig.h"
#include "control/MoveForceManager.h"
#include "core/ConfigBase.h"

namespace {

using engine::Vector2;
using Force = MoveForceManager::MoveForceData;

// Rows 1 wind (speed 2), 2 black hole of radius 5 (speed 4), 3 belt 10 long and 4 wide (speed 6),
// 4 a kind that does not exist, 5 a row whose range cells do not read.
constexpr const char* kTable =
    "ID\tForceType\tRangeParam1\tRangeParam2\tSpeed\r\n"
    "1\t1\t0\t0\t2\r\n"
    "2\t2\t5\t99\t4\r\n"
    "3\t3\t10\t4\t6\r\n"
    "4\t7\t10\t10\t1\r\n"
    "5\t2\tfar\t\t3\r\n";

class MoveForceTest : public controltest::ControlTest {
 protected:
  void SetUp() override {
    controltest::ControlTest::SetUp();
    NewConfigInstance<MoveForceConfig>()->LoadConfig(kTable);
    forces = MoveForceManager::Instance.get();
  }
  MoveForceManager* forces = nullptr;
};

// Row 5 has a word in one range cell and nothing in the other: both read as 0 and the row is kept.
// An id without a row gives null.
TEST_F(MoveForceTest, TheTableReadsItsColumnsByTitleAndUnreadableCellsAsZero) {
  auto belt = MoveForceConfig::Instance->GetTab(3);
  ASSERT_TRUE(belt);
  EXPECT_EQ(belt->ForceType, 3);
  EXPECT_FLOAT_EQ(belt->RangeParam1, 10);
  EXPECT_FLOAT_EQ(belt->RangeParam2, 4);
  EXPECT_FLOAT_EQ(belt->Speed, 6);
  auto bad = MoveForceConfig::Instance->GetTab(5);
  ASSERT_TRUE(bad);
  EXPECT_FLOAT_EQ(bad->RangeParam1, 0);
  EXPECT_FLOAT_EQ(bad->RangeParam2, 0);
  EXPECT_FALSE(MoveForceConfig::Instance->GetTab(6));
}

TEST_F(MoveForceTest, TheSceneManagerAddsTheManagerAndHandsItTheServersForces) {
  ASSERT_TRUE(forces);
  EXPECT_EQ(forces->gameObject(), sceneObject);
  // Here the unique id comes first and the table row second; `AddForce` takes them the other way
  // round.
  sm->OnAddMoveForce(7, 2, 10, 20, 90);
  ASSERT_EQ(forces->AllMoveForceData.Count(), 1u);
  const auto* added = forces->AllMoveForceData.Find(7);
  ASSERT_TRUE(added);
  EXPECT_EQ((*added)->Center, Vector2(10, 20));
  sm->OnAddMoveForce(8, 1, 0, 0, 0);
  sm->OnRemoveMoveForce(7);
  EXPECT_FALSE(forces->AllMoveForceData.ContainsKey(7));
  sm->OnRemoveMoveForce(99);  // not present: nothing
  EXPECT_EQ(forces->AllMoveForceData.Count(), 1u);
  sm->ClearSceneData(false);
  EXPECT_TRUE(forces->AllMoveForceData.Empty());
}

TEST_F(MoveForceTest, NoForcesGiveNullAndForcesOutOfRangeAnEmptyList) {
  EXPECT_EQ(forces->GetCurForceData(Vector2(0, 0)), nullptr);
  // The hole reaches 5 units and stands about 141 from the origin, so a force exists but none is
  // in range.
  forces->AddForce(2, 1, Vector2(100, 100), Vector2(1, 0));
  const auto* list = forces->GetCurForceData(Vector2(0, 0));
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->empty());
  // Unknown rows are ignored.
  forces->AddForce(42, 2, Vector2(0, 0), Vector2(1, 0));
  EXPECT_EQ(forces->AllMoveForceData.Count(), 1u);
  forces->RemoveAllForce();
  EXPECT_EQ(forces->GetCurForceData(Vector2(100, 100)), nullptr);
}

TEST_F(MoveForceTest, ARepeatedUniqueIdKeepsTheFirstForce) {
  forces->AddForce(2, 5, Vector2(0, 0), Vector2(1, 0));
  forces->AddForce(1, 5, Vector2(9, 9), Vector2(0, 1));
  const auto* kept = forces->AllMoveForceData.Find(5);
  ASSERT_TRUE(kept);
  EXPECT_EQ((*kept)->Tab->ForceType, 2);
  EXPECT_EQ((*kept)->Center, Vector2(0, 0));
}

TEST_F(MoveForceTest, RangesAndPushesByKind) {
  forces->AddForce(1, 1, Vector2(50, 50), Vector2(0.6f, 0.8f));
  forces->AddForce(2, 2, Vector2(0, 0), Vector2(1, 0));
  forces->AddForce(3, 3, Vector2(0, 0), Vector2(1, 0));
  forces->AddForce(4, 4, Vector2(0, 0), Vector2(1, 0));
  const Force& wind = **forces->AllMoveForceData.Find(1);
  const Force& hole = **forces->AllMoveForceData.Find(2);
  const Force& belt = **forces->AllMoveForceData.Find(3);
  const Force& unknown = **forces->AllMoveForceData.Find(4);
  struct Case {
    const Force* force;
    Vector2 at;
    bool inRange;
  } cases[] = {
      {&wind, Vector2(-900, 900), true},   // everywhere, ranges ignored
      {&hole, Vector2(4.99f, 0), true},
      {&hole, Vector2(5, 0), false},       // the circle's border is outside
      {&hole, Vector2(0, 0), true},
      {&belt, Vector2(5, 2), true},        // the rectangle's corner is inside
      {&belt, Vector2(5.01f, 0), false},
      {&belt, Vector2(-5, -2), true},
      {&belt, Vector2(0, 2.01f), false},
      {&unknown, Vector2(0, 0), false},
  };
  // The belt is 10 by 4 about its centre, so with direction (1, 0) it reaches 5 along x and 2
  // along y, borders included. The hole needs a distance below 5.
  for (const Case& c : cases)
    EXPECT_EQ(c.force->InRange(c.at), c.inRange) << c.force->Tab->Id << " at " << c.at.x << "," << c.at.y;

  const Vector2 pull = hole.GetDir(Vector2(4.99f, 0));
  EXPECT_NEAR(pull.x, -1, 1e-6);
  EXPECT_NEAR(pull.y, 0, 1e-6);
  EXPECT_EQ(hole.GetDir(Vector2(0.005f, 0)), Vector2(0, 0));  // at the centre: no pull
  EXPECT_EQ(wind.GetDir(Vector2(3, 3)), Vector2(0.6f, 0.8f));
  // The direction is given without a range check: (3, 3) lies outside the belt, which reaches 2 to
  // the side.
  EXPECT_EQ(belt.GetDir(Vector2(3, 3)), Vector2(1, 0));

  // Four forces are active, but the one of unknown kind is not in range and drops out of the list.
  const auto* at = forces->GetCurForceData(Vector2(4.99f, 0));
  ASSERT_NE(at, nullptr);
  ASSERT_EQ(at->size(), 3u);  // in enumeration order: wind, hole, belt
  EXPECT_EQ((*at)[0].get(), &wind);
  EXPECT_EQ((*at)[1].get(), &hole);
  EXPECT_EQ((*at)[2].get(), &belt);
  // The same list object every call; a force removed meanwhile stays readable in it.
  forces->RemoveAllForce();
  forces->AddForce(1, 9, Vector2(0, 0), Vector2(1, 0));
  // The list shares ownership of its entries, so the hole at index 1 outlives its removal. The
  // next call refills this same list, so an index or size noted earlier no longer holds.
  EXPECT_EQ((*at)[1]->Tab->ForceType, 2);
  EXPECT_EQ(forces->GetCurForceData(Vector2(100, 100)), at);
  EXPECT_EQ(at->size(), 1u);
}

}  // namespace
