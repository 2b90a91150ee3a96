// The scene manager's presentation commands: bubbles, head-display flags, show distances, the quest
// blur, timed effects, the duel ring and the manual-control report.

#include <functional>

#include "core/ConstDefine.h"
#include "engine/assets/Template.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/scene/SceneManager.h"
#include "roles/RolesPending.h"
#include "scene/ScenePorts.h"
#include "scene/SceneTestSupport.h"

using engine::Vector2;
using engine::Vector3;
using scenetest::SceneTest;

namespace {

// Keeps bubble texts in order and counts relation updates, so a test can see both what reached the
// display and what was held back.
struct Bubbles : ISceneHud {
  void ShowBubbleTextEmotion(engine::Component*, const std::string& text, float) override { shown.push_back(text); }
  void SetRelation(engine::Component*) override { ++relations; }
  void SetShowAllPlayerHeadName(bool show) override { allNames = show; }
  std::vector<std::string> shown;
  int relations = 0;
  bool allNames = true;
};

// The effect pool with arrivals held until the test hands them over.
struct HeldEffects : ISceneEffects {
  // Nothing loads here: the callback is moved into the list and waits, so a test can change the
  // scene between request and arrival.
  void LoadEffect(const std::string& path, Arrived arrived) override { held.emplace_back(path, std::move(arrived)); }
  // The object is recorded but not destroyed, so its transform can still be examined after it went
  // back.
  void DeleteEffect(const std::string& path, engine::GameObject* obj) override {
    returned.push_back(path);
    returnedObjects.emplace_back(obj);
  }
  // The index is that of the LoadEffect call, counted from 0, and at() throws if no such request
  // was made. The object is created here and passed to the waiting callback.
  engine::GameObject* Arrive(std::size_t i) {
    engine::GameObject* fx = engine::GameObject::Create("fx" + std::to_string(i));
    held.at(i).second(fx);
    return fx;
  }
  std::vector<std::pair<std::string, Arrived>> held;
  std::vector<std::string> returned;
  std::vector<engine::Ref<engine::GameObject>> returnedObjects;
};

// The degree stays 0 until a blur begins, so a zero shows that BeginQuestBlur was not called.
struct ImageEffect : ISceneImageEffect {
  bool HasImageEffect() override { return true; }
  void BeginQuestBlur(int32_t degree) override { begun = degree, on = true; }
  void EndQuestBlur() override { on = false; }
  bool OnBlur() override { return on; }
  int32_t begun = 0;
  bool on = false;
};

}  // namespace

// Installs the display and effect fakes for each test and gives the scripts a function that
// records manual-control reports.
class ScenePresentationTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    ScenePorts::SetHud(&hud);
    ScenePorts::SetEffects(&effects);
    // The scripts' function appends "true" or "false" to a global table, which a test can join and
    // read back through Lua.
    host->luaState->DoString(R"(
      manual_calls = {}
      function PlayerManualCtrl(on) manual_calls[#manual_calls + 1] = tostring(on) end
    )");
  }
  void TearDown() override {
    // The fakes are members of this fixture, so the ports drop them before they are destroyed.
    ScenePorts::SetHud(nullptr);
    ScenePorts::SetEffects(nullptr);
    ScenePorts::SetImageEffect(nullptr);
    SceneTest::TearDown();
  }
  // A role with a head display of its own.
  RoleObject* WithDisplay(RoleObject* ro) {
    // A role that already has a display keeps it, so calling this again does not stack holders.
    if (!ro->HeadNameObj) {
      engine::GameObject* holder = engine::GameObject::Create("HeadName");
      holder->transform()->SetParent(ro->transform(), false);
      ro->HeadNameObj = holder->AddComponent<PendingRolePart>();
    }
    return ro;
  }
  engine::Camera* MainCamera() {
    engine::GameObject* go = engine::GameObject::Create("MainCamera");
    go->set_tag("MainCamera");
    return go->AddComponent<engine::Camera>();
  }

  Bubbles hud;
  HeldEffects effects;
};

TEST_F(ScenePresentationTest, ColourCodesAreStrippedByTheBubbleMembersThatKnowThem) {
  RoleObject* ro = WithDisplay(AddPlayer(5, 500, 0, 0));
  // By object id, the code @05 is removed while @15 and @00 stay: "a@05b@15c@00d" becomes
  // "ab@15c@00d".
  sm->ShowBubbleText(5, "a@05b@15c@00d", 3);
  // By role id, @15 goes too and @00 still stays, giving "abc@00d".
  sm->ShowBubbleTextRoleId(500, "a@05b@15c@00d", 3);
  EXPECT_EQ(hud.shown, (std::vector<std::string>{"ab@15c@00d", "abc@00d"}));
  // Hiding the role stops the bubble sent by object id, while the one sent by role id still
  // appears; the count of three below proves that the first was dropped.
  ro->IsHide = true;
  sm->ShowBubbleText(5, "hidden", 3);
  sm->ShowBubbleTextRoleId(500, "shown", 3);
  EXPECT_EQ(hud.shown.back(), "shown");
  EXPECT_EQ(hud.shown.size(), 3u);
}

TEST_F(ScenePresentationTest, FlagsChangeOnlyWhatTheyNameAndOnlyOnRolesThatCanShowThem) {
  RoleObject* bare = AddPlayer(5, 500, 0, 0);
  // Without a head display there is nothing to show the flag on, so the team flag is not even
  // stored.
  bare->HeadNameObj = nullptr;
  sm->SetPlayerTeamer(5, true);
  EXPECT_FALSE(bare->IsTeamMember);
  WithDisplay(bare);
  sm->SetPlayerTeamer(5, true);
  sm->SetPlayerGuildMember(5, true);
  EXPECT_TRUE(bare->IsTeamMember);
  EXPECT_TRUE(bare->IsGuildMember);

  // Passing the current relation must not refresh the display, as the zero count shows.
  sm->SetObjectRelation(5, static_cast<int32_t>(bare->RelationVal));
  EXPECT_EQ(hud.relations, 0);
  sm->SetObjectRelation(5, 2);
  EXPECT_EQ(bare->RelationVal, RoleObject::Relation::Enemy);
  EXPECT_EQ(hud.relations, 1);

  sm->SetMainPlayerDkEnergyPoint(1, 500, 2, 9);
  // The points are an array of three, so 3 and -1 lie just outside it on either side and must be
  // ignored without touching a neighbour.
  for (int index : {3, -1}) sm->SetMainPlayerDkEnergyPoint(index, 77, 7, 7);
  EXPECT_EQ(sm->MainPlayerDkEnergyPoint, (std::array<int32_t, 3>{0, 500, 0}));
  // The last argument lands in the parallel array at the same index 1.
  EXPECT_EQ(sm->MainPlayerDkEnergyPointFullTime[1], 9);
  sm->SetComboPoint(12345, 40);
  EXPECT_EQ(sm->MainPlayerComboPoint, 40);

  sm->SetRoleCanClick(5, true);
  EXPECT_TRUE(sm->CanSelectRole(5));
  // Role 6 was not registered, so it cannot be selected.
  EXPECT_FALSE(sm->CanSelectRole(6));
}

TEST_F(ScenePresentationTest, AVehicleCarryingTheMainPlayerIsShownFromAThousandWhateverIsPassed) {
  RoleObject* main = MainPlayerAt(Vector3(0, 0, 0));
  RoleObject* bus = AddMonster(70, 9, 3, 3);
  RoleObject* rider = AddPlayer(6, 600, 3, 3);
  // The main player sits second, so the whole seat list has to be searched, not just the first
  // seat.
  bus->BusSeater = {rider, main};
  sm->SetRoleModelShowDis(70, 30, 40);
  EXPECT_EQ(bus->HeadNameShowDis, 1000);
  EXPECT_EQ(bus->ModelShowDis, 1000);
  // Without the main player aboard the first rider's distances hold.
  bus->BusSeater = {rider};
  rider->HeadNameShowDis = 11, rider->ModelShowDis = 12;
  // The passed 30 and 40 lose to the rider's own 11 and 12, the head-name distance first and the
  // model distance second.
  sm->SetRoleModelShowDis(70, 30, 40);
  EXPECT_EQ(bus->HeadNameShowDis, 11);
  EXPECT_EQ(bus->ModelShowDis, 12);
  // A seated rider hands its distances to the vehicle.
  rider->BusRole = bus;
  // The command addresses the rider, yet the 22 must also appear on the vehicle it sits in.
  sm->SetRoleModelShowDis(6, 21, 22);
  EXPECT_EQ(bus->ModelShowDis, 22);
}

TEST_F(ScenePresentationTest, EndBlurWithNoBlurRunningStillRestoresTheLayersAndForgetsTheRole) {
  engine::Camera* camera = MainCamera();
  ImageEffect image;
  ScenePorts::SetImageEffect(&image);
  using M = ConstDefine::LayerMask;
  const int32_t four = M::EffectBlend | M::Effect | M::Monster | M::Player;
  // Starting from terrain alone makes the four layer bits visible as additions, and shows that the
  // existing bit survives.
  camera->cullingMask = M::Terrain;
  // Set by hand without any role 9 or blur behind it, so the reset below must come from EndBlur
  // alone.
  sm->m_QuestBlurRoleId = 9;
  sm->EndBlur(0);
  EXPECT_EQ(camera->cullingMask, M::Terrain | four);
  EXPECT_EQ(sm->m_QuestBlurRoleId, SceneManager::kNoRole);

  RoleObject* npc = AddMonster(8, 3, 5, 5);
  // Beginning a blur removes the four layers from the camera, adds the two others checked below
  // and moves the role onto its own layer, which keeps it apart from the hidden ones.
  sm->BeginBlur(8, 4);
  EXPECT_EQ(camera->cullingMask & four, 0);
  EXPECT_EQ(camera->cullingMask & (M::RealTimeLight | M::BuildVeryFar), M::RealTimeLight | M::BuildVeryFar);
  EXPECT_EQ(npc->gameObject()->layer(), ConstDefine::Layer::QuestBlur);
  EXPECT_EQ(sm->m_QuestBlurRoleId, 8u);
  EXPECT_EQ(image.begun, 0);  // without a follow camera the blur effect does not start
  sm->EndBlur(8);
  // The role returns to the layer that it computes for itself, not to a fixed one.
  EXPECT_EQ(npc->gameObject()->layer(), npc->GetLayer());
  EXPECT_EQ(camera->cullingMask & four, four);
}

TEST_F(ScenePresentationTest, TimedEffectsGoBackToThePoolOnTimeAtOnceOrWhenTheirRoleHasLeft) {
  // The second argument is the life time; 0 still loads the effect and places it, but returns it
  // as soon as it arrives.
  sm->PlayEffectInScene("fx/boom", 0, Vector3(1, 2, 3));
  ASSERT_EQ(effects.held.size(), 1u);
  engine::GameObject* boom = effects.Arrive(0);
  ASSERT_EQ(effects.returned, std::vector<std::string>{"fx/boom"});  // life time 0: back on arrival
  EXPECT_EQ(effects.returnedObjects[0], engine::Ref<engine::GameObject>(boom));
  EXPECT_EQ(boom->transform()->position(), Vector3(1, 2, 3));

  AddPlayer(5, 500, 0, 0);
  sm->PlayEffectOnRole(5, "fx/aura", 0);  // no time: nothing loads
  sm->PlayEffectOnRole(5, "", 3);
  sm->PlayEffectOnRole(77, "fx/aura", 3);
  // The count still stands at the one load from above, so none of the three refused calls reached
  // the pool.
  EXPECT_EQ(effects.held.size(), 1u);
  // Two equal requests make two separate loads, held at indexes 1 and 2; one arrives before the
  // role leaves and the other after.
  sm->PlayEffectOnRole(5, "fx/aura", 2);
  sm->PlayEffectOnRole(5, "fx/aura", 2);
  engine::GameObject* aura = effects.Arrive(1);
  // An effect on a role follows it as a child and takes the near effect layer.
  EXPECT_EQ(aura->transform()->parent(), sm->GetRoleObject(5)->transform());
  EXPECT_EQ(aura->layer(), ConstDefine::Layer::EffectNear);
  sm->OnRemovePlayer(5, 500);
  Step();
  effects.Arrive(2);  // its role left while it loaded
  // The late arrival went straight back: "fx/boom" and this one make two, while the first aura is
  // still running.
  EXPECT_EQ(effects.returned.size(), 2u);
  // Moves the clock past the 2 s life time, after which the list update hands back the remaining
  // aura even though its role is gone.
  Seconds(2.25f);
  sm->UpdateDynaObjList(2.25f);
  EXPECT_EQ(effects.returned, (std::vector<std::string>{"fx/boom", "fx/aura", "fx/aura"}));
}

TEST_F(ScenePresentationTest, ADuelRingOvertakenWhileLoadingIsReleasedAndNeverShown) {
  engine::TemplateBuilder ring("ring");
  Single("Prefab/Effect/duel.prefab", ring.ToText());
  sm->CreateDuelArea(Vector2(4, 6), 2, "Prefab/Effect/duel.prefab");
  // Asked for before the first ring has loaded, so both loads are in flight and the later one must
  // win.
  sm->CreateDuelArea(Vector2(8, 9), 3, "Prefab/Effect/duel.prefab");
  ASSERT_TRUE(Settle());
  Step(2);
  engine::GameObject* shown = sm->DuelArea.get();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->name(), "DuelArea");
  // The area's second coordinate becomes z, and the ring lies at height 0.
  EXPECT_EQ(shown->transform()->position(), Vector3(8, 0, 9));
  EXPECT_EQ(shown->layer(), ConstDefine::Layer::EffectFar);
  int rings = 0;
  // Counts root objects by name, which would reveal a first ring left behind even though DuelArea
  // points at the second.
  for (engine::GameObject* go : engine::SceneManager::GetActiveScene()->GetRootGameObjects()) rings += go->name() == "DuelArea";
  EXPECT_EQ(rings, 1);

  sm->CreateDuelArea(Vector2(1, 1), 1, "Prefab/Effect/duel.prefab");
  // The destroy must also cancel a load still under way; otherwise the ring would appear after it
  // was dismissed.
  sm->DestroyDuelArea();  // before the third arrives
  ASSERT_TRUE(Settle());
  Step(2);
  EXPECT_FALSE(sm->DuelArea.get());
  // The resource name is cleared as well, so no load is left on record.
  EXPECT_TRUE(sm->DuelAreaRes.empty());
}

TEST_F(ScenePresentationTest, AManualSwitchIsReportedOnlyAfterAMoveOnTheGroundPlane) {
  RoleObject* main = MainPlayerAt(Vector3(0, 0, 0));
  // Joins the recorded reports with spaces, so the empty string means that none was made.
  const auto calls = [&] { return Lua("table.concat(manual_calls, ' ')"); };
  sm->OnPlayerManualOpt(true);  // standing where manual control last began: not reported
  // Switching off without having moved is not reported either.
  sm->OnPlayerManualOpt(false);
  EXPECT_EQ(calls(), "");
  // A move along z alone counts: the ground plane is x and z.
  main->transform()->set_position(Vector3(0, 0, 3));
  // Manual control now begins at (0, 0, 3), the place that the next switch is measured from.
  sm->OnPlayerManualOpt(true);
  EXPECT_EQ(calls(), "true");
  sm->OnPlayerManualOpt(true);  // no switch
  main->transform()->set_position(Vector3(0, 5, 3));  // up only: no move on the ground
  // The switch off goes unreported but still takes effect; if it did not, the next switch on would
  // be no change and the final "true" would be absent.
  sm->OnPlayerManualOpt(false);
  EXPECT_EQ(calls(), "true");
  main->transform()->set_position(Vector3(2, 5, 3));
  sm->OnPlayerManualOpt(true);
  EXPECT_EQ(calls(), "true true");
}
