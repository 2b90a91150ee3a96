// The small components that reach Lua or the scene: animation events into global functions, the
// destination prompt around the main player, and the skeletal sequence with its end calls.
#include <gtest/gtest.h>

#include <string>

#include "engine/skel2d/SkeletonAnimation.h"
#include "scene/SceneTestSupport.h"
#include "widgets/small/MoveToDestPrompt.h"
#include "widgets/small/UIAnimation.h"
#include "widgets/small/veldoAnimationControl.h"

using engine::GameObject;
using engine::Vector3;

namespace {

class ScriptedComponentsTest : public scenetest::SceneTest {
 protected:
  void SetUp() override {
    scenetest::SceneTest::SetUp();
    host->luaState->DoString(R"(
      calls = {}
      local function note(s) calls[#calls + 1] = s end
      function OnFlash(go, arg) note('flash:' .. go.name .. ':[' .. arg .. ']') end
      function OnVeldoAnimEnd(name, what) note('end:' .. name .. ':' .. tostring(what) .. ':' .. type(what)) end
    )");
  }
};

TEST_F(ScriptedComponentsTest, AnAnimationEventCallsTheNamedFunctionWithTheObjectAndItsArgument) {
  GameObject* go = GameObject::Create("Banner");
  go->AddComponent<UIAnimation>();
  // Clip events reach the component by method name, as the legacy animation sends them.
  for (const char* text : {"OnFlash|3", "OnFlash", "OnFlash|a|b", "NoSuchFunction|1"})
    go->SendMessage("OnAnimationCustom", engine::Variant(std::string(text)));
  EXPECT_EQ(Calls(), "flash:Banner:[3] flash:Banner:[] flash:Banner:[a]");
}

TEST_F(ScriptedComponentsTest, TheDestinationPromptPointsFromTheMainPlayerAndHidesWithinTwoUnits) {
  GameObject* effect = GameObject::Create("Arrow3D");
  GameObject* target = GameObject::Create("Destination");
  auto* prompt = GameObject::Create("Prompt")->AddComponent<MoveToDestPrompt>();
  EXPECT_FLOAT_EQ(prompt->arriveDis, 5);
  prompt->Init(effect, target, 10);
  EXPECT_FLOAT_EQ(prompt->arriveDis, 2);
  // No main player yet: hidden.
  Step();
  EXPECT_FALSE(effect->activeSelf());

  GameObject* body = GameObject::Create("MainPlayer");
  auto* main = body->AddComponent<RoleObject>();
  main->RootTransform = body->transform();
  sm->MainPlayer = main;
  struct Case {
    Vector3 target;
    bool shown;
  };
  // Heights do not count: the ground plane alone.
  for (const Case c : {Case{{1.5f, 40, 1}, false}, Case{{3, -20, 0}, true}, Case{{0, 0, 2}, false}, Case{{0, 5, -2.1f}, true}}) {
    target->transform()->set_position(c.target);
    Step();
    EXPECT_EQ(effect->activeSelf(), c.shown) << c.target.x << ", " << c.target.z;
    if (c.shown) {
      const Vector3 f = effect->transform()->forward();
      Vector3 flat(c.target.x, 0, c.target.z);
      flat = flat * (1.0f / flat.magnitude());
      EXPECT_NEAR(f.x, flat.x, 1e-4f);
      EXPECT_NEAR(f.z, flat.z, 1e-4f);
    }
  }
}

TEST_F(ScriptedComponentsTest, ASequencePlaysEachEntryOnItsTrackAndTellsLuaWhenAnEntryOnceEnds) {
  std::string error;
  engine::SkeletonData* data = engine::ParseSkeletonData(R"({"animations": {"A": 0.5, "B": 0.3}})", error);
  ASSERT_TRUE(data) << error;
  GameObject* go = GameObject::Create("Veldo");
  go->SetActive(false);
  auto* skeleton = go->AddComponent<engine::SkeletonAnimation>();
  skeleton->skeletonData = data;
  auto* control = go->AddComponent<veldoAnimationControl>();
  auto entry = [](const char* name, bool loop) {
    auto c = std::make_shared<animConfig>();
    c->aniName = name;
    c->loop = loop;
    return c;
  };
  control->animList = {entry("A", false), entry("B", true)};
  go->SetActive(true);
  Step();
  ASSERT_TRUE(skeleton->state().GetCurrent(0));
  EXPECT_EQ(skeleton->state().GetCurrent(0)->animationName, "A");
  EXPECT_EQ(skeleton->state().GetCurrent(1), nullptr);
  Step(15);  // 0.5 s
  EXPECT_EQ(Calls(), "end:Veldo:A:string");
  EXPECT_EQ(control->curAniState, 1);
  ASSERT_TRUE(skeleton->state().GetCurrent(1));
  EXPECT_EQ(skeleton->state().GetCurrent(1)->animationName, "B");
  EXPECT_TRUE(skeleton->state().GetCurrent(1)->loop);
  // B loops: the sequence ends there, with no further call.
  Step(30);
  EXPECT_EQ(Calls(), "end:Veldo:A:string");

  // A single animation on a track of the caller's choice tells its track when it ends.
  ClearCalls();
  control->Play(3, "B", false);
  Step(12);
  EXPECT_EQ(Calls(), "end:Veldo:3:number");
  control->Play(4, "B", true);
  Step(12);
  EXPECT_EQ(Calls(), "end:Veldo:3:number");
}

}  // namespace
