/*
 * Walks a role's run clip through chosen clip times and checks which footsteps are raised, on
 * which foot and for which roles. Every test loads its role first, then subscribes to the step
 * events, from C++ or from Lua, and lets Walk set the clip time and run one step check per time.
 * The true and false values collected stand for left and right foot. The listeners write into
 * vectors of the fixture, so roles listened to within one test share them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RoleTestWorld.h"
#include "core/CorePorts.h"
#include "core/HostTestSupport.h"
#include "core/LuaManager.h"
#include "roles/BaseObjectTab.h"

using engine::Vector2;
using engine::Vector3;
using namespace roletest;

namespace {

constexpr int32_t kStand = static_cast<int32_t>(RoleObjectAnimationLayer::Stand);

// The role world whose hero also has a 1 s "normalrun" clip with step times 0.2 and 0.6.
class RoleObjectStepsTest : public RoleWorld {
 protected:
  void SetUp() override {
    RoleWorld::SetUp();
    scene.exists = false;
    res.assets["run.clip"] = animtest::Ready(animtest::PoseClip({"Bip001"}, {0, 1, 0}), "run.clip");
    // Clip names and clip files pair by position, so "normalrun" plays run.clip.
    config.roles["hero.txt"] = Description(Columns({"hero", "hero_bone.prefab", "root", "normalstand|normalrun",
                                                    "ns.clip|run.clip", "body.txt|head.txt"}));
    config.roles["hero.txt"]->MoveSoundTime["normalrun"] = Vector2(0.2f, 0.6f);
  }
  // Runs the move clip through the given clip times, one step check at each.
  static void Walk(RoleObject* ro, const std::vector<float>& times) {
    ro->IsMove = true;
    ro->PlayAnim("normalrun", 1, kStand, engine::WrapMode::Loop);
    for (float t : times) {
      // The clip time is set directly, so the steps depend on the listed times and not on frame
      // timing.
      ro->SetAnimTime("normalrun", t);
      ro->UpdateMoveStep();
    }
  }
  std::vector<bool> fireSteps, footSteps;
  void Listen(RoleObject* ro) {
    ro->OnFootFireStep += [this](bool left) { fireSteps.push_back(left); };
    ro->OnFootStep += [this](bool left) { footSteps.push_back(left); };
  }
};

// Two rounds of the 1 s clip. 0.3 has passed the step time 0.2 and 0.7 has passed 0.6; 1.1 wraps
// to 0.1 of the second round, where 1.3 and 1.7 pass the same two times again. Twice thus gives
// left, right, left, right, and Once one left step per round.
const std::vector<float> kTwoCycles = {0.1f, 0.3f, 0.7f, 1.1f, 1.3f, 1.7f};

}  // namespace

TEST_F(RoleObjectStepsTest, StepsFollowTheMoveClipByTheBodysMoveSoundKind) {
  using MoveAudio = BaseObjectTab::MoveAudioTypeEnum;
  struct Case {
    MoveAudio kind;
    std::vector<bool> steps;
  } cases[] = {
      {MoveAudio::Twice, {true, false, true, false}},
      {MoveAudio::Once, {true, true}},
      {MoveAudio::Loop, {}},
  };
  for (const Case& c : cases) {
    fireSteps.clear();
    config.roles["hero.txt"]->MoveAudioType = c.kind;
    RoleObject* ro = RoleObject::CreatePlayer("hero.txt", 0, nullptr, true);
    LoadNow(ro);
    Listen(ro);
    Walk(ro, kTwoCycles);
    EXPECT_EQ(fireSteps, c.steps) << static_cast<int>(c.kind);
    EXPECT_TRUE(footSteps.empty());  // footprints only for a hidden role
  }
}

TEST_F(RoleObjectStepsTest, OnlyTheMainPlayerAndHiddenRolesStep) {
  RoleObject* other = RoleObject::CreatePlayer("hero.txt", 0, nullptr, false);
  LoadNow(other);
  Listen(other);
  Walk(other, kTwoCycles);
  EXPECT_TRUE(fireSteps.empty());
  other->IsHide = true;
  // Clears what the first walk may have left in the step marks, so the hidden role starts a fresh
  // round.
  other->LastFoot1 = other->LastFoot2 = false;
  Walk(other, {0.1f, 0.3f, 0.7f});
  EXPECT_EQ(footSteps, (std::vector<bool>{true, false}));
  EXPECT_EQ(fireSteps, (std::vector<bool>{true, false}));
}

TEST_F(RoleObjectStepsTest, ScriptsAddAndRemoveStepFunctionsThroughTheEventList) {
  coretest::FakeResources lua;
  lua.texts["ulua/lua/Main.bytes"] = "function Main() end";
  CorePorts::SetTextSource(&lua);
  CorePorts::SetFolderList(&lua);
  LuaManager* host = engine::GameObject::Create("GameStart")->AddComponent<LuaManager>();
  host->luaState->DoString(R"(
    me = RoleObject.CreatePlayer('hero.txt', 0, {}, true)
    steps = {}
    owner = {name = 'fx'}
    function owner.onStep(self, left) steps[#steps + 1] = self.name .. ':' .. tostring(left) end
    local function plain(left) steps[#steps + 1] = 'plain:' .. tostring(left) end
    me.OnFootFireStep:Add({owner.onStep, owner})
    me.OnFootFireStep:Add(plain)
    me.OnFootFireStep:Remove(plain)
    counted = me.OnFootFireStep:Count()
  )");
  auto* ro = dynamic_cast<RoleObject*>(host->luaState->DoString("return me")[0].ToObject());
  ASSERT_NE(ro, nullptr);
  EXPECT_EQ(host->luaState->DoString("return counted")[0].ToInt64(), 1);
  LoadNow(ro);
  Walk(ro, {0.1f, 0.3f, 0.7f});
  // The pair {function, table} is called with its table first, hence the "fx:" prefix; the plain
  // function was removed before the walk and adds nothing.
  EXPECT_EQ(host->luaState->DoString("return table.concat(steps, ',')")[0].ToString(), "fx:true,fx:false");

  // Removing by the same function and self table empties the list; a handle outlives its role.
  host->luaState->DoString(R"(
    list = me.OnFootFireStep
    list:Remove({owner.onStep, owner})
  )");
  EXPECT_EQ(ro->OnFootFireStep.Count(), 0u);
  engine::Object::DestroyImmediate(ro->gameObject());
  // The list was already empty, so the 0 shows that Add on the handle of a destroyed role neither
  // fails nor adds.
  EXPECT_EQ(host->luaState->DoString("list:Add(print) return list:Count()")[0].ToInt64(), 0);
  // The ports hold a pointer to the local lua object and must be cleared before it goes out of
  // scope.
  CorePorts::SetTextSource(nullptr);
  CorePorts::SetFolderList(nullptr);
}
