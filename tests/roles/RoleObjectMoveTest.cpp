/*
 * Checks how a role moves, turns, teleports and falls, mostly by calling one step by hand and
 * comparing numbers. The ground is a flat mesh at height 0, and the server clock moves only when a
 * test calls `AdvanceServer`, so the start and end of a teleport can be hit exactly. A teleport is
 * first requested with `Teleport` or `OnTeleport`, and `UpdateTeleport` then places the role
 * according to that clock. Frame time is separate from it and matters for turning, for the skill
 * lock and for the bone move.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "RoleTestWorld.h"
#include "core/LuaManager.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"
#include "engine/sys/DateTime.h"
#include "net/NetWorkManager.h"

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using namespace roletest;

namespace {

// Flat terrain at height 0 over [-100, 100] on both axes.
void FlatTerrain() {
  auto* mesh = engine::Object::New<engine::Mesh>("ground");
  mesh->set_vertices({{-100, 0, -100}, {100, 0, -100}, {100, 0, 100}, {-100, 0, 100}});
  // Wound so that both triangles face up, as the ray casts that look for the ground come to rely
  // on this mesh.
  mesh->set_triangles({0, 3, 2, 0, 2, 1});
  engine::GameObject* go = engine::GameObject::Create("ground");
  go->set_layer(ConstDefine::Layer::Terrain);
  go->AddComponent<engine::MeshCollider>()->sharedMesh = mesh;
}

// The role world on flat ground, with a network manager on a clock the test turns, so
// `SeverTime` is exact.
class RoleObjectMoveTest : public RoleWorld {
 protected:
  void SetUp() override {
    RoleWorld::SetUp();
    FlatTerrain();
    // The manager reads its time from `ticks`, so it stands still between calls of
    // `AdvanceServer`. The second clock is a constant 0.02.
    net = std::make_shared<NetWorkManager>(NetWorkManager::Clocks{[this] { return ticks.load(); }, [] { return 0.02f; }});
    NetWorkManager::set_Instance(net);
    // The setter takes milliseconds, while `SeverTime()` is used in seconds by the tests below.
    net->set_SeverTime(100000);  // 100 s
    RolesPorts::SetSkillActions(&skills);
  }
  // Takes the fixture's own objects out of the global ports before the base is torn down, so that
  // nothing global keeps pointing at them.
  void TearDown() override {
    RolesPorts::SetSkillActions(nullptr);
    NetWorkManager::set_Instance(nullptr);
    RoleWorld::TearDown();
  }
  // Converts seconds to clock ticks, dropping any fraction of a tick; 0.5 adds half of
  // `TicksPerSecond`.
  void AdvanceServer(double seconds) {
    ticks += static_cast<std::int64_t>(seconds * static_cast<double>(engine::TimeSpan::TicksPerSecond));
  }
  RoleObject* Loaded(Vector3 at) {
    RoleObject* ro = Monster(at);
    LoadNow(ro);
    return ro;
  }

  // Declared before `net`, whose clock reads it, so it is destroyed after it.
  std::atomic<std::int64_t> ticks{0};
  std::shared_ptr<NetWorkManager> net;
  IRoleSkillActions skills;
};

float YawOf(Quaternion q) { return q.eulerAngles().y; }

// Ground heights come from a ray cast and carry its rounding.
bool Near(Vector3 a, Vector3 b) { return (a - b).magnitude() < 1e-3f; }

}  // namespace

TEST_F(RoleObjectMoveTest, AZeroDirectionChangesNothingAndAMoveFacesByKindAndSkillLock) {
  RoleObject* ro = Loaded(Vector3(0, 0, 0));
  // A vector this short counts as no direction: the role does not start moving and `MoveDir` keeps
  // the value it had.
  ro->Move(Vector3(0, 0, 0.001f));
  EXPECT_FALSE(ro->IsMove);
  EXPECT_EQ(ro->MoveDir, Vector3(0, 0, 1));

  struct Case {
    bool player;
    float fromYaw, toYaw;
    float sinceSkill;
    float expectYaw;
  } cases[] = {
      {false, 0, 8, 5, 0},     // within 10 degrees: a non-player keeps its target
      {true, 0, 8, 5, 8},      // a player always takes the new one
      {false, 0, 30, 5, 30},   // further than 10 degrees: everyone turns
      {true, 0, 90, 0.1f, 0},  // moving just after a skill: no turn
      {true, 0, 90, 0.3f, 90},
  };
  // The same role goes through all the rows, so each sets kind, old target and skill time anew.
  for (const Case& c : cases) {
    ro->IsPlayer = c.player;
    ro->set_TargetRotation(Quaternion::Euler(0, c.fromYaw, 0));
    // Back-dated rather than waited for: 0.1 s after a skill the turn is still held back, at 0.3 s
    // it is allowed.
    ro->UseSkillLockTime = engine::Time::time() - c.sinceSkill;
    // Given a length of 2 on purpose: the length of 1 expected below shows that `Move` normalises
    // it.
    const Vector3 dir = Quaternion::Euler(0, c.toYaw, 0) * Vector3(0, 0, 2);
    ro->Move(dir);
    EXPECT_TRUE(ro->IsMove);
    EXPECT_NEAR(ro->MoveDir.magnitude(), 1, 1e-5f);
    EXPECT_NEAR(YawOf(ro->TargetRotation()), c.expectYaw, 0.01f) << c.player << " " << c.toYaw << " " << c.sinceSkill;
  }
  ro->StopMove();
  EXPECT_FALSE(ro->IsMove);
}

// With frames of 0.02 s one update turns a fighter by 12 degrees, an Npc by 6 and a monster that
// does not fight not at all.
TEST_F(RoleObjectMoveTest, TheRootTurnsTowardsItsTargetAtTheRateOfItsKind) {
  RoleObject* ro = Loaded(Vector3(0, 0, 0));
  struct Case {
    bool fighter;
    ConstDefine::NpcType type;
    float degreesPerSecond;
  } cases[] = {
      {true, ConstDefine::NpcType::Monster, 600},
      {false, ConstDefine::NpcType::Npc, 300},
      {false, ConstDefine::NpcType::Monster, 0},
  };
  for (const Case& c : cases) {
    ro->IsFighter = c.fighter;
    ro->NpcType = c.type;
    ro->transform()->set_rotation(Quaternion::identity());
    // Far enough away that no rate reaches it in one step, and just short of 180 so the shorter
    // way round is unambiguous.
    ro->set_TargetRotation(Quaternion::Euler(0, 179, 0));
    ro->UpdateRotation();
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), ro->transform()->rotation()),
                c.degreesPerSecond * engine::Time::deltaTime(), 0.05f);
  }
}

// Rows differ in whether the role is placed on the call, on the first update, or glides there. The
// glide time is distance over speed: 30 units at 20 per second take 1.5 s.
TEST_F(RoleObjectMoveTest, TeleportsArriveByTypeOnTheServerClock) {
  struct Case {
    int32_t type;
    bool mainPlayer;
    bool atOnce;          // placed on the call, never teleporting
    double startDelay;    // start time after now
    float glide;          // teleportTime
  } cases[] = {
      {4, false, true, 0, 0}, {5, false, true, 0, 0}, {13, false, true, 0, 0},
      {2, false, false, 0, 0}, {8, false, false, 0, 0},
      {3, false, false, 0, 1.0f},   // 30 units at the default speed 30
      {6, true, false, 0.3f, 1.5f},  // 30 units at 20, the main player 0.3 s late
      {6, false, false, 0, 1.5f},
      {9, true, false, 0.3f, 1.0f},
  };
  for (const Case& c : cases) {
    RoleObject* ro = Loaded(Vector3(0, 0, 0));
    ro->IsMainPlayer = c.mainPlayer;
    // Read before the call; the clock does not move by itself, so the start delay can be compared
    // almost exactly.
    const double now = net->SeverTime();
    // The two numbers are x and z; the height comes from the ground, here 0.
    ro->Teleport(Vector2(30, 0), c.type, 0, nullptr);
    if (c.atOnce) {
      EXPECT_FALSE(ro->IsTeleport()) << c.type;
      EXPECT_PRED2(Near, ro->transform()->position(), Vector3(30, 0, 0)) << c.type;
      continue;
    }
    EXPECT_TRUE(ro->IsTeleport());
    EXPECT_NEAR(ro->teleportStartTime - now, c.startDelay, 1e-6) << c.type;
    EXPECT_NEAR(ro->teleportTime, c.glide, 1e-5f) << c.type;
    // Goes to the middle of the glide. For the main player with type 6 that is 0.3 + 0.75 = 1.05
    // s, where 15 of the 30 units are done.
    AdvanceServer(c.startDelay + c.glide / 2);
    ro->UpdateTeleport();
    // With no glide time the first update already arrives, so 30 is expected instead of the
    // halfway 15.
    EXPECT_NEAR(ro->transform()->position().x, c.glide > 0 ? 15 : 30, 1e-3f) << c.type;
    EXPECT_EQ(ro->IsTeleport(), c.glide > 0) << c.type;
    AdvanceServer(c.glide);
    ro->UpdateTeleport();
    EXPECT_FALSE(ro->IsTeleport());
    EXPECT_PRED2(Near, ro->transform()->position(), Vector3(30, 0, 0)) << c.type;
  }
}

TEST_F(RoleObjectMoveTest, ABlinkEventSetsTheGlideAndTheChargeStagesFollowTheType) {
  skills.rows[77] = IRoleSkillActions::BlinkEvent{std::nullopt, 0.5f};
  skills.rows[78] = std::nullopt;  // a row without a Blink event
  // Stands at 45 degrees from the role, so the yaw of 0 checked below shows that the role faces
  // its destination and not this target.
  RoleObject* target = Loaded(Vector3(5, 0, 5));
  RoleObject* ro = Loaded(Vector3(0, 0, 0));
  const double now = net->SeverTime();
  // With this row the 10 units go at 20 per second, and the start lies 0.5 s ahead; type 3 without
  // a row starts at once and goes at 30.
  ro->Teleport(Vector2(0, 10), 3, 77, target);
  EXPECT_NEAR(ro->teleportTime, 0.5f, 1e-5f);  // speed 20
  EXPECT_NEAR(ro->teleportStartTime - now, 0.5, 1e-6);
  EXPECT_EQ(ro->teleportAction, 77);
  EXPECT_NEAR(YawOf(ro->transform()->rotation()), 0, 0.01f);  // faced at once
  // Start delay and glide are 0.5 s each, so 1.0 s reaches exactly the end.
  AdvanceServer(1.0);
  ro->UpdateTeleport();
  // A single update crosses both start and end, yet the stages come in order: 0 stops before 1
  // plays, and 2 follows.
  EXPECT_EQ(skills.charges, (std::vector<std::string>{"Play(77,0)", "Stop(77,0)", "Play(77,1)", "Play(77,2)"}));
  EXPECT_EQ(ro->teleportAction, 0);

  skills.charges.clear();
  // The role now stands at z = 10, which leaves 30 units. The row has no event, so the default
  // speed applies and no charge plays.
  ro->Teleport(Vector2(0, 40), 3, 78, nullptr);
  EXPECT_NEAR(ro->teleportTime, 1.0f, 1e-5f);  // 30 units at 30
  EXPECT_TRUE(skills.charges.empty());
}

TEST_F(RoleObjectMoveTest, AnUnknownTeleportTypeArrivesAtItsStartAndIsLoggedOncePerType) {
  skills.rows[77] = IRoleSkillActions::BlinkEvent{40.0f, std::nullopt};
  int logged = 0;
  engine.logMessageReceived += [&](const std::string& m, const std::string&, engine::LogType) {
    // Adds 1 only for this message, so other log output does not disturb the count.
    logged += m.find("teleport type 10 is unknown") != std::string::npos;
  };
  RoleObject* ro = Loaded(Vector3(0, 0, 0));
  // Two rounds with the same type: both must arrive, but only the first may log.
  for (int i = 0; i < 2; ++i) {
    ro->Teleport(Vector2(10, 0), 10, 77, nullptr);
    EXPECT_TRUE(ro->IsTeleport());
    // The clock has not been moved since the call, so arriving here means there is no glide at
    // all.
    ro->UpdateTeleport();
    EXPECT_FALSE(ro->IsTeleport());
    EXPECT_PRED2(Near, ro->transform()->position(), Vector3(10, 0, 0));
    EXPECT_EQ(ro->teleportAction, 0);  // the started charge ended
    // Back to the origin, so the second round has a distance to cover again.
    ro->transform()->set_position(Vector3(0, 0, 0));
  }
  EXPECT_EQ(logged, 1);
  ro->Move(Vector3(1, 0, 0));
  EXPECT_TRUE(ro->IsMove);
}

TEST_F(RoleObjectMoveTest, ALateTeleportIsAppliedAtOnceAndOthersGoToTheReplayController) {
  RoleObject* ro = RoleObject::CreatePlayer("hero.txt", 0, nullptr, false);
  ro->transform()->set_position(Vector3(0, 3, 0));
  // Stamped two seconds in the past, so it is carried out directly and the controller gets no
  // call. The height kept is the 3 from before the role is put on the ground.
  ro->OnTeleport(Vector2(4, 0), 2, 0, nullptr, net->SeverTime() - 2);
  EXPECT_TRUE(CallsOf(ro->PlayerController.get()).empty());
  EXPECT_FLOAT_EQ(ro->begindropheight, 3);
  ro->OnTeleport(Vector2(4, 0), 2, 0, nullptr, net->SeverTime());
  EXPECT_EQ(CallsOf(ro->PlayerController.get()), std::vector<std::string>{"AddBlink"});
}

TEST_F(RoleObjectMoveTest, TheMainPlayersLandingReportsTheFallFromWhereTheDropBegan) {
  coretest::FakeResources lua;
  lua.texts["ulua/lua/Main.bytes"] =
      "ends = {} falls = {} GameData = {OnDropEnd = function(h) falls[#falls + 1] = h end} "
      "function PlayerEndDrop(id, horse) ends[#ends + 1] = tostring(id) .. ':' .. tostring(horse) end function Main() end";
  // `lua` lives on this test's stack: it is registered before the manager that needs it is created
  // and must be unregistered before the test ends.
  CorePorts::SetTextSource(&lua);
  CorePorts::SetFolderList(&lua);
  LuaManager* host = engine::GameObject::Create("GameStart")->AddComponent<LuaManager>();
  RoleObject* ro = RoleObject::CreatePlayer("hero.txt", 0, nullptr, true);
  ro->UserId = 9;
  ro->transform()->set_position(Vector3(0, 12, 0));
  ro->OnBeginJump();
  EXPECT_TRUE(ro->IsJump);
  ro->transform()->set_position(Vector3(0, 14, 0));
  // Beginning the drop ends the jump and takes 14 as the height to measure from.
  ro->OnBeginDrop();  // the top of the jump
  EXPECT_TRUE(ro->IsDrop && !ro->IsJump);
  ro->transform()->set_position(Vector3(0, 4, 0));
  // Reports 14 - 4 = 10; measuring from the take-off at 12 would have given 8.
  ro->OnEndDrop();
  EXPECT_FALSE(ro->IsDrop || ro->IsJump);
  EXPECT_FLOAT_EQ(ro->DropStartTime(), 0);
  ro->OnTeleport(Vector2(0, 0), 4, 0, nullptr, net->SeverTime());  // records the height 4
  ro->transform()->set_position(Vector3(0, 1, 0));
  // No drop was begun this time, so the height kept by the teleport counts: 4 - 1 = 3.
  ro->OnEndDrop();
  EXPECT_EQ(host->luaState->DoString("return falls[1], falls[2], ends[1]")[0].ToDouble(), 10);
  EXPECT_EQ(host->luaState->DoString("return falls[2]")[0].ToDouble(), 3);
  EXPECT_EQ(host->luaState->DoString("return ends[1]")[0].ToString(), "9:false");
  CorePorts::SetTextSource(nullptr);
  CorePorts::SetFolderList(nullptr);
}

TEST_F(RoleObjectMoveTest, ABoundBoneMoveGlidesToItsEndAndStops) {
  RoleObject* ro = Loaded(Vector3(0, 0, 0));
  ro->SetBindBoneMove(true, Vector3(0, 0, 10), 0.1f);
  // 10 units in 0.1 s are 2 units per frame, hence about 4 after two frames.
  Step(2);  // 0.04 s of 0.1
  EXPECT_NEAR(ro->transform()->position().z, 4, 0.3f);
  // Seven frames make 0.14 s, past the end, so the role must sit on the end point and not beyond
  // it.
  Step(5);
  EXPECT_FALSE(ro->m_bBindBoneMoveState);
  EXPECT_PRED2(Near, ro->transform()->position(), Vector3(0, 0, 10));
}
