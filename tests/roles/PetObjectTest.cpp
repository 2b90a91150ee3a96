#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "roles/RolesPorts.h"
#include "RoleTestWorld.h"
#include "core/CorePorts.h"
#include "core/HostTestSupport.h"
#include "core/LuaManager.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"
#include "roles/PetObject.h"

using engine::Quaternion;
using engine::Vector3;
using namespace roletest;

namespace {

// The ground rises along x: y = 0.25 x over x and z in [-200, 200].
float GroundHeight(float x) { return 0.25f * x; }

void SlopedGround() {
  std::vector<Vector3> v;
  for (auto [x, z] : {std::pair{-200.0f, -200.0f}, std::pair{200.0f, -200.0f}, std::pair{200.0f, 200.0f},
                      std::pair{-200.0f, 200.0f}})
    v.push_back(Vector3(x, GroundHeight(x), z));
  auto* mesh = engine::Object::New<engine::Mesh>("ground");
  mesh->set_vertices(v);
  mesh->set_triangles({0, 3, 2, 0, 2, 1});
  engine::GameObject* go = engine::GameObject::Create("ground");
  go->set_layer(ConstDefine::Layer::Terrain);
  go->AddComponent<engine::MeshCollider>()->sharedMesh = mesh;
}

// Settings with the guard bubbles on or off.
class BubbleSettings : public IRoleSettings {
 public:
  bool bubbles = true;
  bool ShowGuardBubble() override { return bubbles; }
};

// A master on the sloped ground running at speed 4, facing +z, and its pet.
class PetObjectTest : public RoleWorld {
 protected:
  void SetUp() override {
    RoleWorld::SetUp();
    scene.exists = false;  // no visibility tick: the master stays as the tests set it
    SlopedGround();
    RolesPorts::SetSettings(&settings);
    master = Monster(Vector3(0, 0, 0));
    master->RoleSpeed = 4;
  }
  void TearDown() override {
    RolesPorts::SetSettings(nullptr);
    RoleWorld::TearDown();
  }
  // Steps until game time is past `seconds`.
  void StepPast(float seconds) {
    while (engine::Time::time() <= seconds) Step();
  }
  PetObject* NewPet() { return PetObject::CreatePet(master, "hero_pet", "hero.txt", 1, true, nullptr); }
  void PlaceMaster(Vector3 at) { master->transform()->set_position(Vector3(at.x, GroundHeight(at.x), at.z)); }

  BubbleSettings settings;
  RoleObject* master = nullptr;
};

TEST_F(PetObjectTest, APetComesFromThePoolThreeUnitsBehindItsMasterOnTheGround) {
  master->transform()->set_rotation(Quaternion::Euler(0, 90, 0));  // facing +x
  PlaceMaster(Vector3(8, 0, 0));
  PetObject* pet = NewPet();
  ASSERT_NE(pet, nullptr);
  EXPECT_EQ(pool->PetPool[0].role.get(), pet);
  EXPECT_TRUE(pool->PetPool[0].inUse);
  const Vector3 at = pet->transform()->position();
  EXPECT_NEAR(at.x, 5, 1e-4f);
  EXPECT_NEAR(at.z, 0, 1e-4f);
  EXPECT_NEAR(at.y, GroundHeight(5), 1e-3f);
  EXPECT_TRUE(pet->IsModelCeate && pet->IsPlayer);
  EXPECT_NE(pet->HeadNameObj.get(), nullptr);
  EXPECT_EQ(pet->surfacePath, "hero.txt");
  // Given back and taken again, the pet starts afresh.
  pool->DeletePet(pet);
  PetObject* again = NewPet();
  EXPECT_EQ(again, pet);
  EXPECT_EQ(again->JumpCount, 0);
  EXPECT_EQ(again->master.get(), master);
}

TEST_F(PetObjectTest, ANewPetFollowsAtOnceOnlyOnceFourSecondsOfGameTimeHavePassed) {
  PetObject* early = NewPet();  // at 0 s: the last decision counts as made at 0
  Step();
  EXPECT_FALSE(early->bFollowing);
  EXPECT_EQ(early->FollowCount, 0);
  pool->DeletePet(early);
  StepPast(4);
  PetObject* pet = NewPet();
  Step();
  EXPECT_TRUE(pet->bFollowing && pet->bMoving);
  EXPECT_EQ(pet->FollowCount, 1);
  EXPECT_FLOAT_EQ(pet->fMinMoveCheck, PetObject::MINLEN);
}

TEST_F(PetObjectTest, BetweenTwoAndSixUnitsADecisionWaitsFourSecondsBeyondSixItComesAtOnce) {
  StepPast(4);
  PetObject* pet = NewPet();
  Step();
  ASSERT_EQ(pet->FollowCount, 1);
  Step(40);  // the pet catches up to 2 units and rests
  ASSERT_FALSE(pet->bMoving && pet->bFollowing);
  const float decided = pet->fLastCheckTime;
  // 5 units away, and more than 4 from where the master stood when the pet was placed.
  const Vector3 at = pet->transform()->position();
  PlaceMaster(Vector3(at.x, 0, at.z + 5));
  pet->bTryPlaying = false;  // no stroll in between
  while (engine::Time::time() <= decided + PetObject::CHECKTIME) {
    EXPECT_EQ(pet->FollowCount, 1) << "at " << engine::Time::time();
    Step();
    pet->bTryPlaying = false;
  }
  Step();
  EXPECT_EQ(pet->FollowCount, 2);
  // Beyond 6 units the next frame decides, however recent the last decision.
  const Vector3 now = pet->transform()->position();
  PlaceMaster(Vector3(now.x, 0, now.z + 12));
  Step();
  EXPECT_EQ(pet->FollowCount, 3);
}

TEST_F(PetObjectTest, AMasterMoreThanThirtyUnitsAwayMakesThePetJumpToItsPlaceAndRotation) {
  StepPast(4);
  PetObject* pet = NewPet();
  Step();
  master->transform()->set_rotation(Quaternion::Euler(0, 45, 0));
  PlaceMaster(Vector3(0, 0, 40));
  Step();
  EXPECT_EQ(pet->JumpCount, 1);
  EXPECT_NEAR((pet->transform()->position() - master->transform()->position()).magnitude(), 0, 1e-4f);
  EXPECT_NEAR(Quaternion::Angle(pet->transform()->rotation(), master->transform()->rotation()), 0, 0.01f);
  // 29 units: it runs.
  PlaceMaster(Vector3(0, 0, 69));
  Step();
  EXPECT_EQ(pet->JumpCount, 1);
  EXPECT_TRUE(pet->bFollowing);
}

TEST_F(PetObjectTest, TheRunSpeedGrowsWithTheGapAndTheMastersSpeedButNeverFallsBelowOne) {
  PetObject* pet = NewPet();
  struct Case {
    float gap, masterSpeed, speed;
  } cases[] = {{5, 4, 3}, {10, 4, 6}, {1, 4, 1}, {3, 0, 1}};
  for (const Case& c : cases) {
    master->RoleSpeed = c.masterSpeed;
    pet->resetCurSpeed(c.gap);
    EXPECT_FLOAT_EQ(pet->runSpeed, c.speed) << c.gap << " units at master speed " << c.masterSpeed;
  }
}

TEST_F(PetObjectTest, AWalkingPetStaysOnTheGroundAndAFlyingOneKeepsItsHeight) {
  StepPast(4);
  master->transform()->set_rotation(Quaternion::Euler(0, 90, 0));
  PetObject* pet = NewPet();  // behind the master, down the slope at x = -3
  PlaceMaster(Vector3(20, 0, 0));
  for (int i = 0; i < 30; ++i) {
    Step();
    const Vector3 at = pet->transform()->position();
    ASSERT_NEAR(at.y, GroundHeight(at.x), 1e-3f) << "frame " << i;
  }
  EXPECT_GT(pet->transform()->position().x, 0);

  PetObject* flyer = NewPet();
  flyer->bFly = true;
  const float height = master->transform()->position().y + master->BodyHeight() * 0.5f;
  Vector3 start = flyer->transform()->position();
  start.y = height;
  flyer->transform()->set_position(start);
  flyer->fLastCheckTime = engine::Time::time() - 5;
  Step();
  ASSERT_TRUE(flyer->bMoving);
  EXPECT_FALSE(flyer->bFlying);  // level with the master: no height change
  Step(10);
  EXPECT_GT(flyer->transform()->position().x, start.x);
  EXPECT_FLOAT_EQ(flyer->transform()->position().y, height);
  // Only FlyTo changes its height: the gap closes at twice its size per second.
  flyer->FlyTo(height + 1);
  EXPECT_TRUE(flyer->bFlying);
  EXPECT_FLOAT_EQ(flyer->flyupSpeed, 2);
  Step(30);
  EXPECT_FALSE(flyer->bFlying);
  EXPECT_NEAR(flyer->transform()->position().y, height + 1, 0.1f);
}

TEST_F(PetObjectTest, APetWithoutAMasterOrModelDoesNothing) {
  StepPast(4);
  PetObject* pet = NewPet();
  pet->SetMaster(nullptr);
  const Vector3 at = pet->transform()->position();
  Step(5);
  EXPECT_FALSE(pet->bMoving);
  EXPECT_EQ(pet->transform()->position(), at);
  PetObject* unmade = PetObject::CreatePet(master, "hero_pet", "hero.txt", 1, false, nullptr);
  Step(5);
  EXPECT_FALSE(unmade->IsModelCeate);
  EXPECT_EQ(unmade->FollowCount, 0);
}

// The main player's pet asks "GuardBeastData.GetTalkStr" every 30 s and shows its text; nil and
// anything but text show nothing, and a foreign answer is reported.
class PetTalkTest : public PetObjectTest {
 protected:
  void SetUp() override {
    PetObjectTest::SetUp();
    lua.texts["ulua/lua/Main.bytes"] =
        "asked = 0 answer = 'pet_line_1' GuardBeastData = {GetTalkStr = function() asked = asked + 1 "
        "return answer end} function Main() end";
    CorePorts::SetTextSource(&lua);
    CorePorts::SetFolderList(&lua);
    host = engine::GameObject::Create("GameStart")->AddComponent<LuaManager>();
  }
  void TearDown() override {
    CorePorts::SetTextSource(nullptr);
    CorePorts::SetFolderList(nullptr);
    PetObjectTest::TearDown();
  }
  double Asked() { return host->luaState->DoString("return asked")[0].ToDouble(); }
  coretest::FakeResources lua;
  LuaManager* host = nullptr;
};

TEST_F(PetTalkTest, OnlyTheMainPlayersPetTalksEveryThirtySecondsWithTextItIsGiven) {
  master->IsMainPlayer = true;
  PetObject* pet = NewPet();
  StepPast(29.9f);
  EXPECT_EQ(Asked(), 0);
  StepPast(30.1f);
  EXPECT_EQ(Asked(), 1);
  EXPECT_EQ(CallsOf(pet->HeadNameObj.get()).back(), "ShowBubbleTextEmotion(pet_line_1,3)");
  struct Case {
    const char* answer;
    bool shown;
    bool reported;
  } cases[] = {{"nil", false, false}, {"{1, 2}", false, true}, {"42", false, true}, {"'pet_line_2'", true, false}};
  float at = 30.1f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    LogManager::ErrorData().clear();
    host->luaState->DoString(std::string("answer = ") + c.answer);
    const std::size_t before = CallsOf(pet->HeadNameObj.get()).size();
    at += PetObject::kTalkSeconds;
    StepPast(at);
    EXPECT_EQ(CallsOf(pet->HeadNameObj.get()).size(), before + (c.shown ? 1 : 0));
    EXPECT_EQ(!LogManager::ErrorData().empty(), c.reported);
  }
  EXPECT_EQ(Asked(), 5);
  // Bubbles switched off: no more asking.
  settings.bubbles = false;
  StepPast(at + 31);
  EXPECT_EQ(Asked(), 5);
}

TEST_F(PetTalkTest, AnotherPlayersPetNeverTalks) {
  PetObject* pet = NewPet();
  StepPast(61);
  EXPECT_EQ(Asked(), 0);
  for (const std::string& call : CallsOf(pet->HeadNameObj.get())) EXPECT_EQ(call.find("Bubble"), std::string::npos);
}

}  // namespace
