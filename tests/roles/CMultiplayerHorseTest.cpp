#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "roles/RolesPorts.h"
#include "RoleTestWorld.h"
#include "core/CorePorts.h"
#include "core/HostTestSupport.h"
#include "core/LuaClient.h"
#include "core/LuaManager.h"
#include "lua/Function.h"
#include "engine/core/Time.h"
#include "roles/CMultiplayerHorse.h"

using engine::Quaternion;
using engine::Vector3;
using namespace roletest;
using H = CMultiplayerHorse;

namespace {

// Control that selects a role and records the selection's clearing.
class SelectingControl : public IMainPlayerRole {
 public:
  int32_t cleared = 0;
  void ClearSelect(engine::Component&) override { ++cleared; }
};

// Settings with the camera's auto-follow on.
class FollowSettings : public IRoleSettings {
 public:
  bool CameraAutoFollow() override { return true; }
};

// A camera that counts the auto-path turns it is asked for.
class TurningCamera : public FakePresentation {
 public:
  int32_t turns = 0;
  void SetAutoPathRotate(bool on) override { turns += on ? 1 : 0; }
};

// The role world with a master (user 1) riding the mount "horse.txt" at the origin, whose "seat"
// bone stands 2 above the horse's root and whose clips are "normalstand", "normalstand_m",
// "changedouble" and "changesingle" (0.6 s each); a passenger (user 2) stands at (4, 0, 0), shown.
// The passenger's description "rider.txt" is 2 high.
class CMultiplayerHorseTest : public RoleWorld {
 protected:
  void SetUp() override {
    RoleWorld::SetUp();
    scene.exists = false;  // no visibility tick: the roles stay shown as the tests set them
    RolesPorts::SetCamera(&camera3);
    RolesPorts::SetMainPlayer(&control);
    RolesPorts::SetSettings(&settings);
    engine::GameObject* bone = engine::GameObject::Create("horse_bone");
    engine::GameObject* bip = engine::GameObject::Create("Bip001");
    bip->transform()->SetParent(bone->transform(), false);
    engine::GameObject* seat = engine::GameObject::Create("seat");
    seat->transform()->SetParent(bone->transform(), false);
    seat->transform()->set_localPosition(Vector3(0, 2, 0));
    res.assets["horse_bone.prefab"] = bone;
    res.assets["change.clip"] =
        animtest::Ready(animtest::PoseClip({"Bip001"}, {0, 0, 0}, true, 31, 0.6f), "change.clip");
    res.assets["loop.clip"] = animtest::Ready(animtest::PoseClip({"Bip001"}, {0, 0, 0}), "loop.clip");
    config.roles["horse.txt"] = Description(Columns({"horse", "horse_bone.prefab", "root",
                                                     "normalstand|normalstand_m|changedouble|changesingle",
                                                     "loop.clip|loop.clip|change.clip|change.clip", "body.txt"}));
    config.roles["rider.txt"] = Description(
        Columns({"rider", "hero_bone.prefab", "root", "normalstand|drop|down", "ns.clip|ns.clip|ns.clip", "body.txt"}));
    config.roles["rider.txt"]->BodyRadius = Vector3(1, 2, 1);

    master = Shown(Vector3(0, 0, 0), 1);
    engine::GameObject* horseObject = engine::GameObject::Create("horse");
    horse = horseObject->AddComponent<BaseObject>();
    horse->IsLoadNow = true;
    horse->LoadSurface("horse.txt");
    passenger = Shown(Vector3(4, 0, 0), 2);
    Step();
    ASSERT_EQ(horse->IsLoading, BaseObject::LoadingType::Finish);
    ASSERT_EQ(passenger->IsLoading, BaseObject::LoadingType::Finish);
    master->Horse = horse;
    master->IsRideHorse = true;
  }
  void TearDown() override {
    RolesPorts::SetMainPlayer(nullptr);
    RolesPorts::SetSettings(nullptr);
    RoleWorld::TearDown();
  }
  RoleObject* Shown(Vector3 at, uint32_t id) {
    RoleObject* ro = Monster(at);
    ro->UserId = id;
    ro->IsInScreen = ro->ShowRole = true;
    ro->IsLoadNow = true;
    ro->LoadSurface(id == 1 ? "hero.txt" : "rider.txt");
    return ro;
  }
  // The scene manager's seating: the master's own component, then the passenger's.
  H* Seat(RoleObject* who, bool changing = true) {
    master->InitMultiPlayerRideMaster(changing);
    auto* own = dynamic_cast<H*>(who->MultiplayerHorse());
    if (!own) {
      own = who->gameObject()->AddComponent<H>();
      who->set_MultiplayerHorse(own);
    }
    own->Init(master, who, "seat", changing);
    return own;
  }
  H* MasterPart() { return dynamic_cast<H*>(master->MultiplayerHorse()); }
  float RootY(RoleObject* ro) { return ro->BoneRootTransform->position().y; }
  static bool Logged(const std::string& text) {
    for (const std::string& e : LogManager::ErrorData())
      if (e.find(text) != std::string::npos) return true;
    return false;
  }
  // Steps frames until `seconds` have passed since `from`.
  void StepTo(float from, float seconds) {
    while (engine::Time::time() - from < seconds - 1e-4f) Step();
  }

  SelectingControl control;
  FollowSettings settings;
  TurningCamera camera3;
  RoleObject* master = nullptr;
  RoleObject* passenger = nullptr;
  BaseObject* horse = nullptr;
};

TEST_F(CMultiplayerHorseTest, TheMastersComponentHoldsThePassengersAndTellsEachRoleItsPlace) {
  H* seat = Seat(passenger);
  H* own = MasterPart();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->GetPlayerIdentity(), H::EHorseIdentity::TypeMaster);
  EXPECT_EQ(seat->GetPlayerIdentity(), H::EHorseIdentity::TypePassenger);
  EXPECT_EQ(master->GetMultiplayerHorseIdentity(), 2);
  EXPECT_EQ(passenger->GetMultiplayerHorseIdentity(), 1);
  EXPECT_EQ(own->GetCurrentHorseType(), H::EHorseType::TypeSingle);
  passenger->GetOnHorse(passenger, "seat", false, "ride");
  EXPECT_EQ(own->GetCurrentHorseType(), H::EHorseType::TypeDouble);
  EXPECT_TRUE(own->HasSeater(passenger));
  EXPECT_EQ(passenger->Horse.get(), horse);
  EXPECT_TRUE(passenger->IsRideHorse);
  // A second add is logged and changes nothing; so is removing a role that is no passenger.
  own->AddSeater(passenger);
  own->RemoveSeater(master);
  EXPECT_EQ(own->m_DicHorseSeater.size(), 1u);
  EXPECT_TRUE(Logged("ERROR::AddSeater::repeat::UserId::2"));
  EXPECT_TRUE(Logged("ERROR::RemoveSeater:::repeat::UserId::1"));
  own->AddSeater(nullptr);
  EXPECT_EQ(own->m_DicHorseSeater.size(), 1u);
  // The scene role's clear drops its component.
  passenger->ClearMultiplayerHorseData();
  EXPECT_EQ(passenger->GetMultiplayerHorseIdentity(), 0);
}

TEST_F(CMultiplayerHorseTest, AMountThatDoesNotChangeShapeHasNoTypeAndNoTwoRiderClips) {
  Seat(passenger, false);
  passenger->GetOnHorse(passenger, "seat", false, "ride");
  EXPECT_EQ(MasterPart()->GetCurrentHorseType(), H::EHorseType::TypeNone);
  EXPECT_FALSE(master->IsTwoSeatMount());
  EXPECT_FALSE(horse->IsPlaying("changedouble"));
}

TEST_F(CMultiplayerHorseTest, TheJumpOnArcsTheSkeletonOverTheSeatAndEndsSeated) {
  H* seat = Seat(passenger);
  passenger->IsMainPlayer = true;
  passenger->GetOnHorse(passenger, "seat", true, "ride");
  EXPECT_EQ(seat->CurrentHorseState(), H::EHorseState::TypeJump);
  EXPECT_TRUE(passenger->HideJoystick());
  EXPECT_TRUE(passenger->IsPlaying("drop"));
  EXPECT_TRUE(horse->IsPlaying("changedouble"));
  const float start = seat->m_fJumpStartTime;
  // Height 10t - 8t²: over the seat at 3 at t = 0.5 and 0.75, its top 3.125 at 0.625, on the seat at 1.
  struct Point {
    float t, y;
  } points[] = {{0.5f, 3}, {0.625f, 3.125f}, {0.75f, 3}, {1.0f, 2}};
  for (const Point& p : points) {
    StepTo(start, p.t);
    ASSERT_EQ(seat->CurrentHorseState(), H::EHorseState::TypeJump) << p.t;
    const float t = std::min(engine::Time::time() - start, 1.0f);
    EXPECT_NEAR(RootY(passenger), 10 * t - 8 * t * t, 1e-3f) << "t = " << t;
    EXPECT_NEAR(RootY(passenger), p.y, 0.03f) << "t = " << p.t;
    EXPECT_NEAR(passenger->BoneRootTransform->position().x, 4 * (1 - t), 1e-3f);  // from x = 4 to the seat
    EXPECT_NEAR(passenger->transform()->position().x, 0, 1e-4f);  // the role itself stands at the horse
  }
  StepTo(start, 1.12f);
  EXPECT_EQ(seat->CurrentHorseState(), H::EHorseState::TypeSit);
  EXPECT_EQ(seat->SeatedCount, 1);
  // Seated: the skeleton sits on the seat bone as the horse moves; the camera turns with the path.
  horse->transform()->set_position(Vector3(10, 0, 5));
  Step();
  EXPECT_NEAR((passenger->transform()->position() - Vector3(10, 0, 5)).magnitude(), 0, 1e-4f);
  EXPECT_NEAR((passenger->BoneRootTransform->position() - Vector3(10, 2, 5)).magnitude(), 0, 1e-4f);
  EXPECT_GT(camera3.turns, 0);
}

TEST_F(CMultiplayerHorseTest, WhileTheHorseLoadsTheJumpWaitsAndItsLimitStartsOver) {
  H* seat = Seat(passenger);
  passenger->IsMainPlayer = true;
  passenger->GetOnHorse(passenger, "seat", true, "ride");
  horse->IsLoading = BaseObject::LoadingType::Models;
  Step(100);  // 2 s: far past the 1.1 s limit, still waiting
  EXPECT_EQ(seat->CurrentHorseState(), H::EHorseState::TypeJump);
  EXPECT_NEAR(RootY(passenger), 0, 1e-4f);  // the skeleton where the passenger stands
  horse->IsLoading = BaseObject::LoadingType::Finish;
  const float from = engine::Time::time();
  StepTo(from, 0.5f);
  EXPECT_EQ(seat->CurrentHorseState(), H::EHorseState::TypeJump);
  EXPECT_NEAR(RootY(passenger), 3, 0.05f);
  StepTo(from, 1.2f);
  EXPECT_EQ(seat->CurrentHorseState(), H::EHorseState::TypeSit);
}

TEST_F(CMultiplayerHorseTest, AnotherPlayerOffScreenIsSeatedAtOnceAndLosesTheMainPlayersSelection) {
  RoleObject* main = Shown(Vector3(-5, 0, 0), 3);
  main->IsMainPlayer = true;
  main->MainPlayerController = main->gameObject()->AddComponent<PendingRolePart>();
  scene.mainPlayer = main;
  scene.selected = 2;
  H* seat = Seat(passenger);
  passenger->IsInScreen = false;
  passenger->GetOnHorse(passenger, "seat", true, "ride");
  EXPECT_EQ(seat->CurrentHorseState(), H::EHorseState::TypeSit);
  EXPECT_NEAR((passenger->transform()->position() - horse->transform()->position()).magnitude(), 0, 1e-4f);
  EXPECT_EQ(control.cleared, 1);
  EXPECT_FALSE(passenger->HideJoystick());
}

TEST_F(CMultiplayerHorseTest, GettingOffWithoutAnimationLandsAtThePointAtOnce) {
  H* seat = Seat(passenger);
  passenger->GetOnHorse(passenger, "seat", false, "ride");
  passenger->GetOffHorse(Vector3(7, 0, 3), false);
  EXPECT_EQ(seat->CurrentHorseState(), H::EHorseState::TypeNone);
  EXPECT_EQ(passenger->transform()->position(), Vector3(7, 0, 3));
  EXPECT_EQ(passenger->Horse.get(), nullptr);
  EXPECT_FALSE(passenger->IsRideHorse);
  EXPECT_EQ(seat->GetMultiplayerHorseMaster(), nullptr);
  EXPECT_EQ(seat->OffCount, 1);
  EXPECT_FALSE(MasterPart()->HasSeater(passenger));
  EXPECT_TRUE(passenger->IsPlaying("down"));
}

TEST_F(CMultiplayerHorseTest, TheJumpOffArcsFromBelowTheSeatOverItsPeakToTheSeatHeight) {
  for (bool mainPlayer : {false, true}) {
    SCOPED_TRACE(mainPlayer ? "main player" : "other player");
    passenger->IsMainPlayer = mainPlayer;
    passenger->IsDropFromHorse = false;
    H* seat = Seat(passenger);
    passenger->GetOnHorse(passenger, "seat", false, "ride");
    Step();  // seated: the skeleton on the seat, 2 up
    ASSERT_NEAR(RootY(passenger), 2, 1e-4f);
    passenger->GetOffHorse(Vector3(6, 0, 0), true);
    ASSERT_EQ(seat->CurrentHorseState(), H::EHorseState::TypeDown);
    const float y0 = seat->m_vecJumpDownStartPosition.y;
    EXPECT_NEAR(y0, 2, 1e-4f);
    EXPECT_NEAR(RootY(passenger), passenger->transform()->position().y, 1e-4f);  // the skeleton back under the role
    const float start = seat->m_fJumpStartTime;
    // BodyHeight 2: h = -1, d = 3, e = 2(3 + sqrt 12), a = e² / -12; the height Y0 + u(e + ua) with
    // u = 1 - t is Y0 - 1 at the start, peaks at Y0 + 3 and ends at Y0.
    const float e = 2 * (3 + std::sqrt(12.0f)), a = e * e / -12;
    EXPECT_NEAR(e + a, -1, 1e-4f);
    float peak = -100;
    while (engine::Time::time() - start <= 1.0f - 1e-4f) {
      Step();
      const float t = engine::Time::time() - start, u = 1 - t;
      const Vector3 at = passenger->transform()->position();
      EXPECT_NEAR(at.y, y0 + u * (e + u * a), 2e-3f) << "t = " << t;
      EXPECT_NEAR(at.x, 6 * t, 1e-3f) << "t = " << t;
      peak = std::max(peak, at.y);
    }
    EXPECT_NEAR(peak, y0 + 3, 0.01f);
    StepTo(start, 1.05f);
    EXPECT_EQ(seat->CurrentHorseState(), H::EHorseState::TypeNone);
    const Vector3 end = passenger->transform()->position();
    EXPECT_NEAR(end.x, 6, 1e-4f);
    EXPECT_NEAR(end.y, y0, 1e-4f);
    EXPECT_EQ(passenger->IsDropFromHorse, mainPlayer);
    EXPECT_FALSE(passenger->HideJoystick());
  }
}

TEST_F(CMultiplayerHorseTest, AChangeClipsCallThatComesDueAfterTheClearFindsNoMaster) {
  H* seat = Seat(passenger);
  passenger->GetOnHorse(passenger, "seat", false, "ride");
  EXPECT_TRUE(horse->IsPlaying("changedouble"));
  Step(35);  // past the 0.6 s change clip: the horse stands in its two-rider clip
  EXPECT_TRUE(horse->IsPlaying("normalstand_m"));
  EXPECT_FALSE(horse->IsPlaying("changedouble"));
  passenger->GetOffHorse(Vector3(6, 0, 0), false);  // cleared at once
  EXPECT_TRUE(horse->IsPlaying("changesingle"));
  EXPECT_TRUE(seat->IsInvoking("UpdateAnimation"));
  Step(35);
  EXPECT_FALSE(seat->IsInvoking("UpdateAnimation"));
  EXPECT_TRUE(horse->IsPlaying("changesingle"));  // nobody left to choose the stand clip
  EXPECT_FALSE(horse->IsPlaying("normalstand"));
}

TEST_F(CMultiplayerHorseTest, TheFirstGetOnPlaysTheChangeOnlyWhenThePassengersOwnSetIsEmpty) {
  H* seat = Seat(passenger);
  RoleObject* other = Shown(Vector3(-4, 0, 0), 4);
  Step();
  seat->AddSeater(other);  // a passenger that carries passengers of its own
  passenger->GetOnHorse(passenger, "seat", false, "ride");
  EXPECT_FALSE(horse->IsPlaying("changedouble"));
  EXPECT_FALSE(seat->IsInvoking("UpdateAnimation"));
}

TEST_F(CMultiplayerHorseTest, ScriptsSeeThePassengersAsATableKeyedByTheRoles) {
  coretest::FakeResources lua;
  lua.texts["ulua/lua/Main.bytes"] =
      "function Main() end "
      "function Seated(seat, role) local n = 0 for _, v in pairs(seat.DicHorseSeater) do n = n + (v and 1 or 0) end "
      "return n, seat.DicHorseSeater[role] == true, seat:GetCurrentHorseType() == CMultiplayerHorse.EHorseType.TypeDouble end";
  CorePorts::SetTextSource(&lua);
  CorePorts::SetFolderList(&lua);
  engine::GameObject::Create("GameStart")->AddComponent<LuaManager>();
  Seat(passenger);
  passenger->GetOnHorse(passenger, "seat", false, "ride");
  engine::Object* own = MasterPart();
  std::optional<lua::Results> r = LuaClient::Instance.get()->CallFunction("Seated", own, static_cast<engine::Object*>(passenger));
  ASSERT_TRUE(r && r->size() == 3);
  EXPECT_EQ((*r)[0].ToInt32(), 1);
  EXPECT_TRUE((*r)[1].ToBool());
  EXPECT_TRUE((*r)[2].ToBool());
  CorePorts::SetTextSource(nullptr);
  CorePorts::SetFolderList(nullptr);
}

}  // namespace
