// Quest trigger areas: the circle and rectangle tests, the edge-only reports of the test pass on
// the current map, removals, resets, queries and the walk order over task ids.
#include <gtest/gtest.h>

#include "gameplay/GameplayTestSupport.h"
#include "gameplay/TaskAreaManager.h"

namespace {

using engine::Vector3;

// Areas are registered under a task id and a condition, the player is placed, and PassAfter runs a
// frame in which the registry may test them. A pass looks only at areas of the current map and
// compares each result with the area's `mInRadius`, so a report depends on earlier passes as well
// as on the position. Queries work out the position afresh and leave that flag alone. Reports read
// "task:condition", and TakeCalls empties them between steps.
class TaskAreaManagerTest : public gameplaytest::GameplayTest {
 protected:
  void SetUp() override {
    GameplayTest::SetUp();
    sm->MapId = kMap;
    main = MainPlayerAt(Vector3(0, 0, 0));
    areas = TaskAreaManager::GetInstance().get();
  }

  void StandAt(float x, float z, float height = 0) { main->transform()->set_position(Vector3(x, height, z)); }
  // One frame of `seconds`: the scene manager steps the registry, which tests when 0.1 s of
  // game time have passed since its last pass.
  void PassAfter(float seconds = 0.125f) { player->Step(seconds); }

  // GetTaskAreaMsg's three numbers; empty for nil.
  std::vector<int32_t> Msg() const {
    std::vector<int32_t> out;
    const engine::Variant v = areas->GetTaskAreaMsg();
    // As gives a null pointer when the value is not an array, so a nil message leaves the list
    // empty.
    if (const auto* list = v.As<std::shared_ptr<engine::VariantArray>>())
      for (const engine::Variant& e : **list) out.push_back(e.ToInt32());
    return out;
  }

  static constexpr int32_t kMap = 1001;
  RoleObject* main = nullptr;
  TaskAreaManager* areas = nullptr;  // the run's
};

TEST_F(TaskAreaManagerTest, CirclesAndRectanglesHoldTheirBoundaryOnTheGroundPlane) {
  // A width of 4 reaches 2 to each side of the line z = 20, so z = 22 is still inside and z = 23
  // is not. The line runs from x = 10 to x = 30, which leaves 31 outside.
  struct Case {
    const char* what;
    float x, z, height;
    bool inCircle, inRect;
  } cases[] = {
      {"the rectangle's centre line", 20, 20, 0, false, true},
      {"one unit off the centre line", 20, 21, 0, false, true},
      {"on the rectangle's side", 20, 22, 0, false, true},
      {"three units off the centre line", 20, 23, 0, false, false},
      {"past the rectangle's end", 31, 20, 0, false, false},
      {"the circle's centre", 0, 0, 0, true, false},
      {"the circle's edge", 3, 0, 0, true, false},
      {"the edge, 50 units up", 0, -3, 50, true, false},
      {"just outside the circle", 3.01f, 0, 0, false, false},
  };
  auto circle = std::make_shared<CircleTaskArea>();
  circle->mRadius = 3;
  // The centre's height of 7 must play no part, nor the 50 units of one of the cases.
  circle->mPos = Vector3(0, 7, 0);
  // The ends are read through x and y as given: (10, 20) to (30, 20) on the ground plane.
  auto rect = std::make_shared<RectTaskArea>();
  rect->mRectPos1 = Vector3(10, 20, 0);
  rect->mRectPos2 = Vector3(30, 20, 0);
  rect->mWidth = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The player's ground position is x and z, so the case's height goes into y.
    const std::optional<Vector3> at = Vector3(c.x, c.height, c.z);
    EXPECT_EQ(circle->Holds(at), c.inCircle);
    EXPECT_EQ(rect->Holds(at), c.inRect);
  }
  EXPECT_FALSE(circle->Holds(std::nullopt)) << "no main player stands anywhere";
  // With both ends in one place the line has no direction; even a player exactly on that point is
  // outside.
  rect->mRectPos2 = rect->mRectPos1;
  EXPECT_FALSE(rect->Holds(Vector3(10, 0, 20))) << "coinciding ends hold nobody";
}

TEST_F(TaskAreaManagerTest, APassReportsOnlyChangesAndAtMostTenTimesASecond) {
  // The arguments are radius, map, centre, task and condition; the rectangle takes its two ends
  // and width first, then map, task and condition.
  areas->AddCircleTaskArea(3, kMap, Vector3(0, 0, 0), 7, 1);
  areas->AddRectTaskArea(Vector3(10, 20, 0), Vector3(30, 20, 0), 4, kMap, 8, 2);
  PassAfter();
  EXPECT_EQ(TakeCalls(), "OnPlayerEnterTaskArea:7:1");
  PassAfter();
  EXPECT_EQ(TakeCalls(), "") << "still inside: nothing to report";

  StandAt(20, 21);
  // The player has already left the circle, but 0.05 s is short of the 0.1 s between passes, so
  // the flag below is still the old one.
  PassAfter(0.05f);
  EXPECT_EQ(TakeCalls(), "") << "0.05 s after the last pass";
  EXPECT_TRUE(areas->mCircleAreaDic.Find(7)->front()->mInRadius);
  // 0.05 + 0.075 = 0.125 s have now passed, so the pass runs. Circles are tested before
  // rectangles, which puts the leave ahead of the entry.
  PassAfter(0.075f);
  EXPECT_EQ(TakeCalls(), "OnPlayerLeaveTaskArea:7:1 OnPlayerEnterTaskArea:8:2");
  PassAfter();
  EXPECT_EQ(TakeCalls(), "");
}

TEST_F(TaskAreaManagerTest, AnAreaOfAnotherMapKeepsItsFlagUntilItsMapIsBack) {
  areas->AddCircleTaskArea(3, kMap, Vector3(0, 0, 0), 7, 1);
  areas->AddCircleTaskArea(3, 2002, Vector3(10, 0, 10), 9, 1);
  PassAfter();
  EXPECT_EQ(TakeCalls(), "OnPlayerEnterTaskArea:7:1");
  sm->MapId = 2002;
  // This is about 14 units from the centre of map 1001's circle, yet its flag stays set, because a
  // pass skips areas of other maps.
  StandAt(10, 10);
  PassAfter();
  EXPECT_EQ(TakeCalls(), "OnPlayerEnterTaskArea:9:1") << "the circle of map 1001 is not stepped";
  EXPECT_TRUE(areas->mCircleAreaDic.Find(7)->front()->mInRadius);
  sm->MapId = kMap;
  PassAfter();
  // The leave is sent only now, on the first pass after the map came back.
  EXPECT_EQ(TakeCalls(), "OnPlayerLeaveTaskArea:7:1");
  EXPECT_TRUE(areas->mCircleAreaDic.Find(9)->front()->mInRadius) << "map 2002's circle keeps its flag";
  // Task 7 was already left, so only task 9 still has its flag set. The reset reports that leave
  // and clears the flag, which is why a second reset is silent.
  areas->ResetAllArea();
  EXPECT_EQ(TakeCalls(), "OnPlayerLeaveTaskArea:9:1") << "a reset does not look at maps";
  areas->ResetAllArea();
  EXPECT_EQ(TakeCalls(), "");
}

TEST_F(TaskAreaManagerTest, RemovingAnOccupiedAreaReportsItsRemovalAndClearingReportsNothing) {
  areas->AddCircleTaskArea(3, kMap, Vector3(0, 0, 0), 7, 1);
  areas->AddCircleTaskArea(3, kMap, Vector3(0, 0, 1), 7, 1);
  areas->AddCircleTaskArea(3, kMap, Vector3(50, 0, 50), 7, 2);
  areas->AddRectTaskArea(Vector3(-5, 0, 0), Vector3(5, 0, 0), 4, kMap, 7, 1);
  PassAfter();
  // The player is at the centre of the first circle, 1 unit from the second and on the rectangle's
  // line; the circle at (50, 50) is too far away.
  EXPECT_EQ(TakeCalls(), "OnPlayerEnterTaskArea:7:1 OnPlayerEnterTaskArea:7:1 OnPlayerEnterTaskArea:7:1");

  // Two circles share the condition: only the first goes, with the rectangle of that condition.
  areas->RemoveConditionArea(7, 1);
  EXPECT_EQ(TakeCalls(), "OnRemoveTaskArea:7:1 OnRemoveTaskArea:7:1");
  // Three circles were added and one is gone: the other circle of condition 1 and the far one of
  // condition 2 remain.
  ASSERT_EQ(areas->mCircleAreaDic.Find(7)->size(), 2u);
  EXPECT_EQ(areas->mCircleAreaDic.Find(7)->front()->mPos.z, 1) << "the second circle of the condition stays";
  // Removing a condition empties the task's list but keeps the task's entry, whereas
  // RemoveTaskArea below drops the entry itself.
  EXPECT_TRUE(areas->mRectAreaDic.Find(7)->empty());
  StandAt(20, 20);
  PassAfter();
  EXPECT_EQ(TakeCalls(), "OnPlayerLeaveTaskArea:7:1") << "and keeps reporting";

  // Going back in sets the second circle's flag again, so that removing the task has an occupied
  // area to report.
  StandAt(0, 0);
  PassAfter();
  TakeCalls();
  areas->RemoveConditionArea(7, 5);
  areas->RemoveTaskArea(99);
  EXPECT_EQ(TakeCalls(), "") << "unknown conditions and tasks change nothing";
  areas->RemoveTaskArea(7);
  EXPECT_EQ(TakeCalls(), "OnRemoveTaskArea:7:1") << "a removal report, never a leave call; the far circle was outside";
  EXPECT_FALSE(areas->mCircleAreaDic.ContainsKey(7));

  areas->AddCircleTaskArea(3, kMap, Vector3(0, 0, 0), 8, 1);
  PassAfter();
  TakeCalls();
  // The player stands in the circle with its flag set, and still neither the clearing nor the next
  // pass reports anything.
  areas->ClearAll();
  PassAfter();
  EXPECT_EQ(TakeCalls(), "");
  EXPECT_EQ(areas->mCircleAreaDic.Count(), 0u);
}

TEST_F(TaskAreaManagerTest, QueriesTestThePositionNowWhateverTheMapOrFlag) {
  areas->AddRectTaskArea(Vector3(-5, 0, 0), Vector3(5, 0, 0), 4, kMap, 3, 4);
  areas->AddCircleTaskArea(2, 2002, Vector3(0, 0, 0), 5, 6);
  // No pass has run yet, so the flags are all false and the answer can only come from the
  // position.
  EXPECT_TRUE(areas->IsInTaskArea(3));
  EXPECT_TRUE(areas->IsInTaskArea(5)) << "the circle's map is not the current one";
  EXPECT_FALSE(areas->IsInTaskArea(4));
  EXPECT_TRUE(areas->IsInAnyArea());
  // The circle answers before the rectangle, though its task came second.
  EXPECT_EQ(Msg(), (std::vector<int32_t>{2002, 5, 6}));
  // (4, 1.5) is about 4.27 from the circle's centre, beyond its radius of 2, but within the
  // rectangle, which reaches 2 to each side of its line.
  StandAt(4, 1.5f);
  EXPECT_EQ(Msg(), (std::vector<int32_t>{kMap, 3, 4}));
  StandAt(40, 40);
  EXPECT_FALSE(areas->IsInAnyArea());
  EXPECT_TRUE(areas->GetTaskAreaMsg().IsNil());
  EXPECT_TRUE(Msg().empty());
  EXPECT_EQ(TakeCalls(), "") << "queries report nothing";
  EXPECT_FALSE(areas->mCircleAreaDic.Find(5)->front()->mInRadius);
}

TEST_F(TaskAreaManagerTest, TaskIdsWalkInTheirSlotsAndANewIdFromAScriptEndsThePass) {
  for (int32_t task : {1, 2, 3}) areas->AddCircleTaskArea(3, kMap, Vector3(0, 0, 0), task, 0);
  // The freed slot is reused by the next new task id, so the walk follows slots and neither the
  // ids nor the order of adding.
  areas->RemoveTaskArea(2);
  areas->AddCircleTaskArea(3, kMap, Vector3(0, 0, 0), 4, 0);
  PassAfter();
  EXPECT_EQ(TakeCalls(), "OnPlayerEnterTaskArea:1:0 OnPlayerEnterTaskArea:4:0 OnPlayerEnterTaskArea:3:0")
      << "task 4 takes the place task 2 freed";

  // A handler that adds a task: the pass finishes task 1's list (both its circles) and ends, the
  // rectangles included; the next pass goes on.
  areas->ClearAll();
  StandAt(0, 0);
  areas->AddCircleTaskArea(3, kMap, Vector3(0, 0, 0), 1, 0);
  areas->AddCircleTaskArea(3, kMap, Vector3(0, 0, 1), 1, 1);
  areas->AddCircleTaskArea(3, kMap, Vector3(0, 0, 0), 2, 0);
  areas->AddRectTaskArea(Vector3(-5, 0, 0), Vector3(5, 0, 0), 4, kMap, 3, 0);
  // The handler runs inside the pass, from within the first report. `added` limits it to one new
  // area; the 1001 in the script has to match kMap for that area to be tested on the next pass.
  host->luaState->DoString(R"(
    added = false
    function on_report(name)
      if name == 'OnPlayerEnterTaskArea' and not added then
        added = true
        TaskAreaManager.GetInstance():AddCircleTaskArea(3, 1001, Vector3.New(0, 0, 0), 9, 0)
      end
    end
  )");
  PassAfter();
  EXPECT_EQ(TakeCalls(), "OnPlayerEnterTaskArea:1:0 OnPlayerEnterTaskArea:1:1");
  PassAfter();
  // Task 1 is silent because its flags were set in the pass that was cut short. Tasks 2 and 3 were
  // not reached then, so their entries come late but are not lost.
  EXPECT_EQ(TakeCalls(), "OnPlayerEnterTaskArea:2:0 OnPlayerEnterTaskArea:9:0 OnPlayerEnterTaskArea:3:0");
}

TEST_F(TaskAreaManagerTest, ScriptsReachTheRegistryAndItsTablesByTaskId) {
  EXPECT_EQ(areas, TaskAreaManager::GetInstance().get());
  host->luaState->DoString("TaskAreaManager.GetInstance():AddCircleTaskArea(3, 1001, Vector3.New(0, 0, 0), 101, 1)");
  PassAfter();
  EXPECT_EQ(TakeCalls(), "OnPlayerEnterTaskArea:101:1");
  // The first index is the task id and the second a position in that task's list, which scripts
  // count from 1.
  EXPECT_EQ(Lua("TaskAreaManager.GetInstance().mCircleAreaDic[101][1].mRadius"), "3");
  EXPECT_EQ(Lua("tostring(TaskAreaManager.GetInstance().mCircleAreaDic[101][1].mInRadius)"), "true");
  EXPECT_EQ(Lua("tostring(TaskAreaManager.GetInstance():IsInTaskArea(101))"), "true");
  // The message holds map, task and condition in that order, so index 2 is the task id.
  EXPECT_EQ(Lua("TaskAreaManager.GetInstance():GetTaskAreaMsg()[2]"), "101");
  // Without a main player the scene manager does not step the registry: nothing leaves.
  sm->MainPlayer = nullptr;
  PassAfter();
  EXPECT_EQ(TakeCalls(), "");
  // The area's flag is still set, but a query needs a position, and without a main player there is
  // none.
  EXPECT_EQ(Lua("tostring(TaskAreaManager.GetInstance():IsInAnyArea())"), "false");
}

}  // namespace
