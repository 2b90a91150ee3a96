/*
 * Walks a test role frame by frame and checks when the auto-move controller changes state and
 * which calls it makes to the scripts. A request such as FindPath sets path and state at once;
 * later frames move the role, one frame stops it on arrival, and the next returns the state to
 * None and reports the end. Tests therefore run UntilStopped and then one more Frame before they
 * look at the outcome. Calls() hands over the recorded calls and empties the record, so a check
 * sees what happened since the last one, and a bare Calls() discards the start of a walk.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "walkmap/AutoMoveFixture.h"

using engine::Vector2;
using engine::Vector3;
using walktest::AutoMoveTest;
using walktest::TestRole;
using Strings = std::vector<std::string>;

namespace {

class MainPlayerFindPathControllerTest : public AutoMoveTest {
 protected:
  void SetUp() override {
    AutoMoveTest::SetUp();
    role->riding = true;  // no riding hints in these walks
  }
  // Frames until the arrival frame has stopped the role (at most `limit`).
  int UntilStopped(int limit = 300) {
    // Stops counts over the whole test, so an arrival is a rise above the value at entry; an
    // earlier stop does not end the wait.
    const int before = Control().Stops;
    for (int n = 1; n <= limit; ++n) {
      Frame();
      if (Control().Stops > before) return n;
    }
    return -1;
  }
  TestRole* Other(Vector3 at, uint32_t id) {
    auto* other = engine::GameObject::Create("other")->AddComponent<TestRole>();
    other->main = false;
    other->serverId = id;
    other->transform()->set_position(at);
    return other;
  }
};

}  // namespace

TEST_F(MainPlayerFindPathControllerTest, AWalkEndsWithinItsRadiusAndIsHandledAFrameLater) {
  EXPECT_FLOAT_EQ(paths->FindPath(Vector2(15, 20), false), 10);
  EXPECT_EQ(paths->state(), T::FindPath);
  // The 2 is the number of points: start and end of a straight way.
  EXPECT_EQ(Calls(), Strings{"OnFindPathMove 2"});
  ASSERT_GT(UntilStopped(), 0);
  EXPECT_LT((Vector2(role->at().x, role->at().z) - Vector2(15, 20)).magnitude(), 0.5f);
  // The arrival frame only stops the role.
  EXPECT_EQ(paths->state(), T::FindPath);
  EXPECT_TRUE(Calls().empty());
  Frame();
  EXPECT_EQ(paths->state(), T::None);
  EXPECT_EQ(Calls(), Strings{"OnFindPathEndMove true"});
  EXPECT_FALSE(MainPlayerFindPathController::Route().isMapFindPath);
}

TEST_F(MainPlayerFindPathControllerTest, AStepLongerThanTheRadiusEndsOncePastTheLastPoint) {
  role->speed = 300;  // 10 a frame: the last step goes 0.9 of the way and stops 0.7 short
  paths->FindPath(Vector2(12, 20), false);
  Calls();
  ASSERT_GT(UntilStopped(), 0);
  // The way is 7 long and one step covers 0.9 of it: 5 + 6.3 = 11.3. The 0.7 left is more than the
  // 0.5 radius, so here the index running past the last point ends the walk.
  EXPECT_NEAR(role->at().x, 11.3f, 1e-3f);
  EXPECT_EQ(paths->findPathIndex, 2);
  Frame();
  EXPECT_EQ(paths->state(), T::None);
  EXPECT_EQ(Calls(), Strings{"OnFindPathEndMove true"});
}

TEST_F(MainPlayerFindPathControllerTest, NearTheEndAReachedPointTakesTheStraightWayWhenItIsClear) {
  const std::vector<Vector2> zigzag = {{5, 20}, {10, 30}, {15, 30}, {20, 30}, {25, 30}, {30, 20}};
  const auto walkAlong = [&] {
    Place(Vector3(5, 0, 20));
    // Path, index and state are set directly, without FindPath, so no start call is recorded and
    // the final check can expect an empty record.
    paths->wayPath = zigzag;
    paths->findPathIndex = 1;
    paths->set_state(T::FindPath);
  };
  // Reaching index 1 (before length - 4) walks on; reaching index 2 cuts to the end.
  walkAlong();
  while (paths->findPathIndex < 2) Frame();
  // Index 1 is below 6 - 4 = 2, so reaching that point leaves the path whole.
  EXPECT_EQ(paths->wayPath->size(), 6u);
  while (paths->wayPath->size() == 6u && paths->state() == T::FindPath) Frame();
  // The new path runs from where the role stands, near (15, 30), to the end, and index 1 is its
  // end point.
  ASSERT_EQ(paths->wayPath->size(), 2u);
  EXPECT_NEAR(paths->wayPath->front().x, 15, 0.3f);
  EXPECT_EQ(paths->findPathIndex, 1);

  // A collider line across the straight way from (15, 30) keeps the path until (20, 30).
  walkgen::WalkMapWriter w(60, 40);
  w.AddRect(0, 0, 60, 40);
  w.LinkNeighbours();
  w.FillCells();
  // The way from (15, 30) to (30, 20) meets y = 24 at x = 24, on the line. The way from (20, 30)
  // meets it at x = 26, past the line's end at 25.5.
  w.AddLine(Vector2(20, 24), Vector2(25.5f, 24));
  ASSERT_TRUE(map->CurSceneData->LoadData(w.Bytes()));
  walkAlong();
  while (paths->findPathIndex < 3) Frame();
  EXPECT_EQ(paths->wayPath->size(), 6u);
  while (paths->wayPath->size() == 6u && paths->state() == T::FindPath) Frame();
  ASSERT_EQ(paths->wayPath->size(), 2u);
  EXPECT_NEAR(paths->wayPath->front().x, 20, 0.3f);
  EXPECT_TRUE(Calls().empty()) << "the scripts are not told of the shortcut";
}

TEST_F(MainPlayerFindPathControllerTest, StopEndsEachStateWithItsOwnCalls) {
  Place(Vector3(5, 20, 20));
  EXPECT_GT(paths->FindPath(Vector2(50, 20), true), 0);
  EXPECT_EQ(paths->state(), T::FlyFindPath);
  ASSERT_TRUE(paths->flyWayPath);
  EXPECT_EQ(paths->flyWayPath->size(), 2u);
  EXPECT_EQ(Calls(), Strings{"OnFindPathMove 2"});
  // Falling is refused while a flight path is flown.
  paths->Falling();
  EXPECT_EQ(paths->state(), T::FlyFindPath);
  paths->Stop();
  // A stopped flight just clears the way point; a stopped walk, below, first reports an end with
  // false.
  EXPECT_EQ(Calls(), Strings{"ClearWayPoint"});
  EXPECT_EQ(paths->state(), T::None);
  EXPECT_FALSE(role->fastSpeed);

  paths->FindPath(Vector2(40, 20), false);
  Calls();
  paths->Stop();
  EXPECT_EQ(Calls(), (Strings{"OnFindPathEndMove false", "ClearWayPoint"}));
  EXPECT_FALSE(paths->wayPath);

  paths->Falling();
  EXPECT_EQ(paths->state(), T::Falling);
  Frame();
  EXPECT_TRUE(Control().FlyDownPressed);
  paths->Stop();
  EXPECT_FALSE(Control().FlyDownPressed);
  // False marks a fall broken off; a landing reports true.
  EXPECT_EQ(Calls(), (Strings{"OnPlayerFlyDown false", "ClearWayPoint"}));
  paths->Stop();
  EXPECT_TRUE(Calls().empty()) << "nothing to clear in None";
}

TEST_F(MainPlayerFindPathControllerTest, FallingLandsNearTheGroundItStartedOver) {
  Place(Vector3(10, 20, 20));
  paths->Falling();
  Frame(3);
  EXPECT_EQ(paths->state(), T::Falling);
  Place(Vector3(10, 3.3f, 20));  // max(3, 0.5 x 2) + 0.4 from the ground point
  ASSERT_GT(UntilStopped(3), 0);
  Frame();
  EXPECT_EQ(paths->state(), T::None);
  EXPECT_FALSE(Control().FlyDownPressed);
  EXPECT_EQ(Calls(), Strings{"OnPlayerFlyDown true"});
}

TEST_F(MainPlayerFindPathControllerTest, ASkillWithoutARowEndsAtOnceAndStillUsesTheSkill) {
  TestRole* before = Other(Vector3(50, 0, 5), 41);
  TestRole* target = Other(Vector3(30, 0, 20), 99);
  Control().Select(before, true);
  paths->SkillFindPath(target, 5, 3);
  EXPECT_TRUE(paths->IsSkillFindPath());
  EXPECT_EQ(UntilStopped(1), 1);
  EXPECT_EQ(role->at(), Vector3(5, 0, 20)) << "ended before any step";
  Frame();
  EXPECT_EQ(paths->state(), T::None);
  EXPECT_EQ(Calls(), Strings{"SendUseSkill 5 99"});
  // The manual choice of 41, the switch to 99 for the skill, then 41 again, so the player's own
  // target survives the cast.
  EXPECT_EQ(Control().Selections, (std::vector<uint32_t>{41, 99, 41}));
  EXPECT_EQ(Control().SelectTarget(), before);
  EXPECT_TRUE(Control().IsManualSelect());

  // With a row, the approach walks until the range is reached.
  role->skillRows = {5};
  paths->SkillFindPath(target, 5, 3);
  ASSERT_GT(UntilStopped(), 1);
  // The target stands at x = 30 and the range is 3.
  EXPECT_NEAR(role->at().x, 27, 0.25f);
}

TEST_F(MainPlayerFindPathControllerTest, BanFindPathRefusesEveryGuardedEntry) {
  TestRole* other = Other(Vector3(30, 0, 20), 99);
  paths->banFindPath = true;
  // A refusal shows as length 0, with no script call to announce it.
  EXPECT_EQ(paths->FindPath(Vector2(20, 20), false), 0);
  EXPECT_EQ(paths->FindPath(Vector2(20, 20), 1001, false, false, 0), 0);
  EXPECT_EQ(paths->JumpMapFindPath(Vector2(20, 20), 1002, false, 0), 0);
  paths->SkillFindPath(other, 5, 3);
  paths->ClickObject(other);
  paths->ClickNpc(other);
  paths->ClickDeadBody(other);
  paths->MoveToDest(Vector2(20, 20));
  paths->MoveToDestThreeDimensional(Vector3(20, 5, 20));
  paths->Falling();
  paths->ReFindPath(Vector2(20, 20), false);
  EXPECT_EQ(paths->state(), T::None);
  EXPECT_FALSE(paths->IsReFindPath);
  EXPECT_TRUE(Calls().empty());
  // Clicking the ground and fear are not guarded.
  paths->ClickGround(Vector3(20, 0, 20));
  EXPECT_EQ(paths->state(), T::ClickGround);
  paths->Fear();
  EXPECT_EQ(paths->state(), T::Fear);
}

TEST_F(MainPlayerFindPathControllerTest, ADeadPlayersStepDoesNothing) {
  paths->ClickGround(Vector3(20, 0, 20));
  role->dead = true;
  const int presses = Control().Presses;
  Frame(5);
  EXPECT_EQ(Control().Presses, presses);
  EXPECT_EQ(role->at(), Vector3(5, 0, 20));
  // The state is kept while dead, so the step is skipped rather than the move ended.
  EXPECT_EQ(paths->state(), T::ClickGround);
  // Nor can a dead player click the ground.
  paths->Stop();
  paths->ClickGround(Vector3(20, 0, 20));
  EXPECT_EQ(paths->state(), T::None);
}

TEST_F(MainPlayerFindPathControllerTest, ServerMovesAndClickedGroundEndAsTheirTablesSay) {
  paths->MoveToDest(Vector2(10, 20));
  ASSERT_GT(UntilStopped(), 0);
  Frame();
  // A single entry: a move ordered by the server reports its end but no start.
  EXPECT_EQ(Calls(), Strings{"OnFindPathEndMove true"});
  EXPECT_LE(std::abs(role->at().x - 10), 0.5f + 0.2f);

  paths->ClickGround(Vector3(15, 0, 20));
  ASSERT_GT(UntilStopped(), 0);
  Frame();
  EXPECT_EQ(paths->state(), T::None);
  EXPECT_TRUE(Calls().empty());

  TestRole* npc = Other(Vector3(30, 0, 20), 55);
  npc->tableId = 3001;
  paths->ClickNpc(npc);
  paths->ClickObject(npc);
  // Both clicks reach the scripts at once and leave the state at None, with no walk to the target
  // first.
  EXPECT_EQ(Calls(), (Strings{"OnClickNpc 3001", "OnClickObject 3001 55"}));
  EXPECT_EQ(paths->state(), T::None);
}

TEST_F(MainPlayerFindPathControllerTest, ScriptsDriveTheAutoMoveByItsBoundNames) {
  auto r = LuaClient::Instance.get()->luaState->DoString(R"(
    local c = MainPlayerFindPathController.Instance
    local length = c:FindPath(Vector2.New(15, 20), false)
    local path = c:GetPathData(Vector2.New(25, 20))
    local finding, state = c:IsFinding(), c.state == MainPlayerFindPathController.FindPathType.FindPath
    c.banFindPath = true
    local refused = c:FindPath(Vector2.New(15, 20), 1001, false, false, 0)
    return length, #c.wayPath, #path, finding, state, refused, c.roleObject == c.roleObject, c == MainPlayerFindPathController.Instance
  )");
  // The values arrive in the order of the return statement; the size is asserted first because the
  // lines below index up to 7.
  ASSERT_EQ(r.size(), 8u);
  EXPECT_FLOAT_EQ(r[0].ToFloat(), 10);
  EXPECT_EQ(r[1].ToInt32(), 2);
  EXPECT_EQ(r[2].ToInt32(), 2);
  EXPECT_TRUE(r[3].ToBool());
  EXPECT_TRUE(r[4].ToBool());
  EXPECT_FLOAT_EQ(r[5].ToFloat(), 0);
  // Two reads of the property have to compare equal in Lua, so the binding must not hand out
  // unequal wrappers for one object.
  EXPECT_TRUE(r[6].ToBool());
  EXPECT_TRUE(r[7].ToBool());
}
