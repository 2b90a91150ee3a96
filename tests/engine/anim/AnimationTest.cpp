/*
 * Checks that animation clips and controllers parse from JSON, and that clips move and switch game
 * objects when sampled or played. The JSON goes through a local helper that calls the engine's
 * loader function and remembers the result by asset name, so a controller can refer to clips
 * loaded before it. Each test creates its own Engine before any other engine object. One walk clip
 * supplies the expected numbers in three of the tests.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/anim/AnimLoaders.h"
#include "engine/anim/AnimTypes.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"

using namespace engine;

namespace {

std::vector<uint8_t> ToBytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Keeps loaded objects by name, and in error only the message of the latest load, since it is
// cleared first. An object joins the map after its loader returns, so a failed load adds nothing.
struct Loader {
  std::map<std::string, Object*> assets;
  std::string error;
  Object* Load(AssetLoader loader, const std::string& name, const std::string& json) {
    std::vector<uint8_t> bytes = ToBytes(json);
    AssetLoadContext ctx{name, bytes, [this](std::string_view n) -> Object* {
                           auto it = assets.find(std::string(n));
                           return it == assets.end() ? nullptr : it->second;
                         }};
    error.clear();
    Object* o = loader(ctx, error);
    if (o) assets[name] = o;
    return o;
  }
};

// Keys are time, value, then two tangents. localPosition.x goes from 0 to 4 in 2 seconds with
// slope 2 at both ends, so it is a straight line and gives 2 at time 1. The infinite tangents on
// m_IsActive make a step: 1 until time 0.5, then 0. The events are listed with the later one
// first.
const char* kWalk = R"({
  "frameRate": 30, "wrapMode": "Loop",
  "curves": [
    {"path": "", "property": "localPosition.x", "keys": [[0, 0, 2, 2], [2, 4, 2, 2]]},
    {"path": "arm", "property": "localScale.y", "keys": [[0, 1], [1, 3, 2, 2]]},
    {"path": "arm", "property": "m_IsActive", "keys": [[0, 1], [0.5, 0, "inf", "inf"]]},
    {"path": "missing/child", "property": "localPosition.y", "keys": [[0, 5]]}],
  "events": [{"time": 1.5, "functionName": "sound", "stringParameter": "step"},
             {"time": 0.5, "functionName": "shake", "intParameter": 3}]})";

TEST(AnimationTest, ClipsLoadAndSampleIntoTransforms) {
  Engine engine;
  Loader loader;
  auto* clip = dynamic_cast<AnimationClip*>(loader.Load(&LoadAnimationClip, "assets/anim/walk.anim", kWalk));
  ASSERT_NE(clip, nullptr) << loader.error;
  EXPECT_EQ(clip->name(), "walk");
  EXPECT_FLOAT_EQ(clip->length(), 2);
  EXPECT_FLOAT_EQ(clip->frameRate, 30);
  EXPECT_EQ(clip->wrapMode, WrapMode::Loop);
  ASSERT_EQ(clip->events().size(), 2u);
  EXPECT_EQ(clip->events()[0].functionName, "shake");  // in time order

  GameObject* root = GameObject::Create("hero");
  GameObject* arm = GameObject::Create("arm");
  arm->transform()->SetParent(root->transform());
  clip->SampleAnimation(root, 1);
  EXPECT_FLOAT_EQ(root->transform()->localPosition().x, 2);
  EXPECT_FLOAT_EQ(arm->transform()->localScale().y, 3);
  EXPECT_FLOAT_EQ(arm->transform()->localScale().x, 1);  // untouched components stay
  EXPECT_FALSE(arm->activeSelf());
  // Time 0.25 lies before the step at 0.5, so the arm must switch on again, which requires that an
  // inactive child is still found by its path.
  clip->SampleAnimation(root, 0.25f);
  EXPECT_TRUE(arm->activeSelf());
}

TEST(AnimationTest, EventsAreCopiedOnReadAndReplacedOnWrite) {
  Engine engine;
  auto* clip = Object::New<AnimationClip>();
  AnimationEvent e;
  e.time = 1;
  e.functionName = "CallFunc";
  clip->AddEvent(e);
  e.time = 0.5f;
  e.functionName = "StopPlayAnim";
  clip->AddEvent(e);
  auto copy = clip->events();
  // Index 0 is the event at 0.5, added second but sorted ahead of the one at 1. The edit reaches
  // the clip only when set_events stores the copy.
  copy[0].functionName = "changed";
  EXPECT_EQ(clip->events()[0].functionName, "StopPlayAnim");
  copy.pop_back();
  clip->set_events(copy);
  ASSERT_EQ(clip->events().size(), 1u);
  EXPECT_EQ(clip->events()[0].functionName, "changed");
}

TEST(AnimationTest, BadClipsAndControllersAreRefused) {
  // Each pair is a JSON text and a fragment its error message must contain, so a refusal for some
  // other reason does not pass.
  const std::pair<const char*, const char*> cases[] = {
      {"{", "malformed JSON"},
      {R"({"length": 1e400})", "malformed JSON"},  // a number past the double range
      {R"({"wrapMode": "Sideways"})", "Sideways"},
      {R"({"curves": [{"property": "localPosition.x", "keys": [[0]]}]})", "key"},
      {R"({"curves": [{"path": "a"}]})", "property"},
      {R"({"frameRate": 0})", "frameRate"},
      {R"({"events": [{"time": "soon"}]})", "time"},
  };
  Engine engine;
  for (auto [json, expect] : cases) {
    Loader loader;
    EXPECT_EQ(loader.Load(&LoadAnimationClip, "assets/bad.anim", json), nullptr) << json;
    EXPECT_NE(loader.error.find(expect), std::string::npos) << json << " gave: " << loader.error;
  }
  Loader loader;
  EXPECT_EQ(loader.Load(&LoadAnimatorController, "assets/c.controller", R"({"clips": "walk"})"), nullptr);
  EXPECT_FALSE(loader.error.empty());
}

TEST(AnimationTest, ComponentKeepsClipsByNameAndPlaysThem) {
  Engine engine;
  RegisterAnimTypes();
  Loader loader;
  auto* walk = dynamic_cast<AnimationClip*>(loader.Load(&LoadAnimationClip, "assets/anim/walk.anim", kWalk));
  auto* idle = dynamic_cast<AnimationClip*>(loader.Load(&LoadAnimationClip, "assets/anim/idle.anim", "{}"));
  ASSERT_TRUE(walk && idle);

  GameObject* go = GameObject::Create("hero");
  // The object stays inactive while the component is set up, so the automatic play waits until the
  // default clip is in place.
  go->SetActive(false);
  auto* anim = go->AddComponent<Animation>();
  anim->set_clip(idle);
  anim->AddClip(walk, "walk");
  EXPECT_EQ(anim->GetClipCount(), 2);
  go->SetActive(true);  // plays the default clip automatically
  EXPECT_TRUE(anim->IsPlaying("idle"));

  EXPECT_TRUE(anim->Play("walk"));
  EXPECT_TRUE(anim->IsPlaying("walk"));
  EXPECT_FALSE(anim->IsPlaying("idle"));
  EXPECT_FALSE(anim->Play("run"));
  AnimState* state = (*anim)["walk"];
  ASSERT_NE(state, nullptr);
  EXPECT_FLOAT_EQ(state->length(), 2);
  // Half of the 2 second length puts the state at time 1, where the walk curve gives x = 2. Sample
  // then writes that pose without a frame step.
  state->set_normalizedTime(0.5f);
  EXPECT_FLOAT_EQ(state->time, 1);
  anim->Sample();
  EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 2);
  anim->Stop();
  EXPECT_FALSE(anim->isPlaying());
  anim->RemoveClip("walk");
  EXPECT_EQ(anim->GetClipCount(), 1);
  EXPECT_EQ(anim->GetClip("walk"), nullptr);
}

TEST(AnimationTest, ControllerListsItsClipsAndPlaysAreRecorded) {
  Engine engine;
  ResetLogCounts();
  Loader loader;
  // The walk clip has to be loaded first, since the controller looks up its clips by name while it
  // loads.
  auto* walk = loader.Load(&LoadAnimationClip, "assets/anim/walk.anim", kWalk);
  auto* controller = dynamic_cast<RuntimeAnimatorController*>(loader.Load(
      &LoadAnimatorController, "assets/anim/hero.controller",
      R"({"clips": ["assets/anim/walk.anim", "assets/anim/gone.anim", "assets/anim/walk.anim"]})"));
  ASSERT_NE(controller, nullptr) << loader.error;
  EXPECT_EQ(controller->name(), "hero");
  EXPECT_EQ(controller->animationClips(), (std::vector<AnimationClip*>{static_cast<AnimationClip*>(walk),
                                                                       static_cast<AnimationClip*>(walk)}));
  // Only gone.anim warns and is left out; the repeated walk entry is kept twice.
  EXPECT_EQ(GetLogCounts().warnings, 1);

  GameObject* go = GameObject::Create("npc");
  auto* animator = go->AddComponent<Animator>();
  animator->set_runtimeAnimatorController(controller);
  EXPECT_EQ(animator->runtimeAnimatorController(), controller);
  for (int i = 0; i < 40; ++i) animator->Play("Idle" + std::to_string(i));
  EXPECT_EQ(animator->playedStates().size(), Animator::kPlayRecordSize);
  EXPECT_EQ(animator->playedStates().back(), "Idle39");
  animator->set_runtimeAnimatorController(nullptr);
  EXPECT_EQ(animator->runtimeAnimatorController(), nullptr);
  // Both entries point to this one clip, so destroying it once empties the list.
  Object::DestroyImmediate(walk);
  EXPECT_TRUE(controller->animationClips().empty());  // destroyed clips drop out
}

}  // namespace
