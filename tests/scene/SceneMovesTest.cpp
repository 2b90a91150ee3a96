/*
 * Sends movement, teleport, force-area, visibility and mount commands to the scene manager and
 * checks where each ends up. A recording replay port shows what reached a role's controller and
 * with which stamp, while the main player's moves are read from the path controller and a driver's
 * from its mover. Other outcomes are read from the roles themselves or from the notes of pending
 * calls.
 */
#include <gtest/gtest.h>

#include "walkmap/MainPlayerFindPathController.h"

#include <algorithm>

#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"
#include "scene/ScenePorts.h"
#include "scene/SceneTestSupport.h"

using engine::Vector2;
using engine::Vector3;
using scenetest::SceneTest;

namespace {

// The replay calls that reached a controller, with their stamps in server seconds.
struct FakeControl : IRoleReplay {
  // Both lists grow together, so calls[i] and stamps[i] describe the same call until a test clears
  // one of them.
  std::vector<std::string> calls;
  std::vector<double> stamps;
  void AddMove(engine::Component& c, Vector3 pos, int32_t type, double time) override {
    // The base version still runs, so its own handling of the move is kept besides the record.
    IRoleReplay::AddMove(c, pos, type, time);
    calls.push_back("AddMove");
    stamps.push_back(time);
  }
  void AddMonsterMove(engine::Component& c, Vector2 pos, double time) override {
    IRoleReplay::AddMonsterMove(c, pos, time);
    // Monster moves are noted under the same name as player moves; a test tells them apart by
    // their order.
    calls.push_back("AddMove");
    stamps.push_back(time);
  }
  // Records without calling the base, so a forced move goes no further than these lists.
  void AddForceMove(engine::Component&, Vector3, int32_t, double time, float, float, bool) override {
    calls.push_back("AddForceMove");
    stamps.push_back(time);
  }
};

// Claims operation mode, which makes the scene manager give the driver's moves to this object
// instead of the replay port.
struct OperatingMover : RoleBusMove {
  bool IsOpenOperationMode() override { return true; }
};

class SceneMovesTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    RolesPorts::SetReplay(&control);
    // The notes are shared by all tests in the process, so those of an earlier test are dropped
    // before this one reads them.
    ScenePending::Calls().clear();
  }
  void TearDown() override {
    // The port points at a member of this fixture and must let go of it before the fixture is
    // destroyed.
    RolesPorts::SetReplay(nullptr);
    SceneTest::TearDown();
  }
  // Matches the whole note, arguments included, so "RemoveForce 11" would not match a note for
  // another id.
  bool Noted(const std::string& call) {
    const auto& calls = ScenePending::Calls();
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }
  FakeControl control;
};

}  // namespace

TEST_F(SceneMovesTest, StampsBecomeServerSecondsAndMovesGoWhereTheRoleTakesThem) {
  RoleObject* main = MainPlayerAt(Vector3(1, 0, 1));
  RoleObject* other = AddPlayer(2, 202, 5, 5);
  RoleObject* driver = AddPlayer(3, 203, 8, 8);
  auto mover = std::make_shared<OperatingMover>();
  // The test keeps its own pointer to the mover in order to read its move count afterwards.
  driver->BusMove = mover;
  AddMonster(9, 0, 3, 3);

  sm->OnPlayerMove(2, 1, 12345, 4, 0, 6);
  sm->OnMonsterMove(9, 12345, 4, 6);
  sm->OnPlayerForceMove(2, 1, 200, 4, 0, 6, 10, 90, true);
  // Must hold before the three stamps are indexed.
  ASSERT_EQ(control.calls, (std::vector<std::string>{"AddMove", "AddMove", "AddForceMove"}));
  // Move stamps arrive in hundredths of a second: 12345 becomes 123.45 s, and the forced move's
  // 200 becomes 2 s.
  EXPECT_DOUBLE_EQ(control.stamps[0], 123.45);
  EXPECT_DOUBLE_EQ(control.stamps[1], 123.45);
  EXPECT_DOUBLE_EQ(control.stamps[2], 2.0);

  control.calls.clear();
  sm->OnPlayerMove(1, 1, 12345, 7, 0, 9);       // the main player: an auto-move target only
  // Sent to the main player, a forced move must not reach the replay port either.
  sm->OnPlayerForceMove(1, 1, 12345, 7, 0, 9, 10, 0, true);
  sm->OnPlayerMove(3, 1, 12345, 7, 0, 9);       // a driver in operation mode: its mover
  sm->OnPlayerMove(77, 1, 12345, 7, 0, 9);      // unknown: nothing
  EXPECT_TRUE(control.calls.empty());
  ASSERT_NE(MainPlayerFindPathController::Instance.get(), nullptr);
  EXPECT_EQ(MainPlayerFindPathController::Instance->state(), MainPlayerFindPathController::FindPathType::MoveToDest);
  // The target comes from the plain move to (7, 0, 9), so the path controller is heading there.
  EXPECT_FLOAT_EQ(MainPlayerFindPathController::Instance->clickPosition.x, 7);
  EXPECT_FLOAT_EQ(MainPlayerFindPathController::Instance->clickPosition.z, 9);
  // The mover got the one move sent to role 3.
  EXPECT_EQ(mover->Moves, 1);
  EXPECT_TRUE(main && other);

  // A teleport's stamp is in thousandths: 12345 is 12.345 s, long past, so it applies at once.
  net->set_SeverTime(20000);
  // The server clock stands at 20000 thousandths, or 20 s, so this teleport is 7.655 s late and
  // the position changes directly.
  sm->OnTeleport(2, 0, 0, 30, 30, 4, 12345);
  EXPECT_EQ(other->transform()->position(), Vector3(30, 0, 30));
  sm->OnTeleport(2, 0, 0, 10, 10, 2, 20000);  // on time: replayed by its controller
  EXPECT_TRUE(other->IsTeleport());
}

TEST_F(SceneMovesTest, ForceAreasPushAlongTheirYawAndTheQueriesAnswerFreshDefaults) {
  // Checks the id, owner and position of each push itself and keeps the direction. The command
  // names the owner 11 before the id 4, while this call takes the id first.
  struct Forces : ISceneControl {
    std::vector<Vector2> dirs;
    void AddForce(int32_t id, uint32_t uid, Vector2 pos, Vector2 dir) override {
      EXPECT_EQ(id, 4);
      EXPECT_EQ(uid, 11u);
      EXPECT_EQ(pos, Vector2(2, 3));
      dirs.push_back(dir);
    }
  } forces;
  ScenePorts::SetControl(&forces);
  // Yaw 0 points along the second axis and 90 along the first, so the direction is (sin, cos) of
  // the angle.
  const struct {
    float dir;
    Vector2 want;
  } cases[] = {{90, {1, 0}}, {0, {0, 1}}, {180, {0, -1}}};
  for (const auto& c : cases) {
    sm->OnAddMoveForce(11, 4, 2, 3, c.dir);
    // Sine and cosine of these angles are not exactly 0 or 1 in floats, hence the tolerance.
    EXPECT_NEAR(forces.dirs.back().x, c.want.x, 1e-5f) << c.dir;
    EXPECT_NEAR(forces.dirs.back().y, c.want.y, 1e-5f) << c.dir;
  }
  // The fake is local to this test, so it is taken out here; the removal that follows is then
  // found among the pending notes.
  ScenePorts::SetControl(nullptr);
  sm->OnRemoveMoveForce(11);
  EXPECT_TRUE(Noted("MoveForceManager.RemoveForce 11"));

  // An unknown role and an absent main player both give two zeros, so a caller can index the list
  // without checking its size.
  EXPECT_EQ(sm->GetTargetPos(404), (std::vector<float>{0, 0}));
  EXPECT_EQ(sm->GetMainPlayerPos(), (std::vector<float>{0, 0}));
  EXPECT_FALSE(sm->IsMainPlayerMove());
  RoleObject* main = MainPlayerAt(Vector3(4, 0, 6));
  // The answer holds x and z; the height is left out.
  EXPECT_EQ(sm->GetMainPlayerPos(), (std::vector<float>{4, 6}));
  main->IsMove = true;
  EXPECT_TRUE(sm->IsMainPlayerMove());
  // Gives the controller a destination first, so that None afterwards shows StopMove cancelled it.
  MainPlayerFindPathController::Instance->ClickGround(Vector3(9, 0, 9));
  sm->StopMove();
  EXPECT_EQ(MainPlayerFindPathController::Instance->state(), MainPlayerFindPathController::FindPathType::None);
}

TEST_F(SceneMovesTest, VisibilityMembersSwitchOnlyOnChangeAndHideByMonsterType) {
  Row(5);
  RoleObject* a = AddMonster(20, 5, 1, 1);
  RoleObject* b = AddMonster(21, 6, 2, 2);
  RoleObject* p = AddPlayer(22, 222, 3, 3);
  // Hiding by type 5 must leave the monster of type 6 alone.
  sm->HideRoleSameTabId(5, true, false);
  EXPECT_TRUE(a->IsHide);
  EXPECT_FALSE(b->IsHide);
  sm->HideRoleSameTabId(0, true, true);  // roles without a monster row count as type 0
  EXPECT_TRUE(p->IsHide);

  sm->SetRoleVisableState(21, true);  // already shown: no refresh
  EXPECT_TRUE(b->ShowHide);
  // The change is seen in ShowHide, a separate flag from the IsHide that hiding by type sets.
  sm->SetRoleVisableState(21, false);
  EXPECT_FALSE(b->ShowHide);
}

TEST_F(SceneMovesTest, CreateHorseGivesTheMountOfARegisteredRoleAndNoneForAnUnknownId) {
  RoleObject* ro = AddPlayer(31, 310, 5, 5);
  ASSERT_NE(ro, nullptr);
  engine::GameObject* horse = sm->CreateHorse(31, "horse.txt", 1, 0, Vector3(0, 0, 0), "", false);
  // Must hold before the mount's parent is read below.
  ASSERT_NE(horse, nullptr);
  EXPECT_EQ(horse, ro->Horse->gameObject());
  // The mount hangs under the role's transform, not the other way round.
  EXPECT_EQ(horse->transform()->parent(), ro->transform());
  EXPECT_EQ(sm->CreateHorse(99, "horse.txt", 1, 0, Vector3(0, 0, 0), "", false), nullptr);
}
