/*
 * Checks clip playback: play head, wrapping, fading, culling and events. Clip makes a curve whose
 * x value reveals the time that was sampled, and Animated puts clips on an object together with a
 * Receiver that logs the events it gets. The tests call Play, adjust the returned state, step the
 * player and then compare x, the state and the log. Event tests use steps of known length, since
 * what fires depends on the stretch of clip time crossed in a frame. Log messages at error level
 * are gathered, so a test can also show that none came.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "engine/anim/AnimTypes.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Reflect.h"
#include "engine/render/Renderer.h"

using namespace engine;

namespace {

// Takes the clip events the tests send and remembers them in order.
class Receiver : public Behaviour {
  MM_OBJECT(Receiver, Behaviour)
 public:
  std::vector<std::string> calls;
  std::function<void()> onHit;  // runs inside OnHit
  void OnHit(const std::string& s) {
    calls.push_back("OnHit " + s);
    // The call is recorded first, because the hook may stop the animation or destroy this very
    // object.
    if (onHit) onHit();
  }
  void OnTick(int n) { calls.push_back("OnTick " + std::to_string(n)); }
  void OnFloat(float f) { calls.push_back("OnFloat " + std::to_string(f)); }
  void OnBare() { calls.push_back("OnBare"); }
  void OnThrow() { throw std::runtime_error("the handler broke"); }
};

// Fills all the parameters an event can carry. The handler's own argument type decides which one
// it receives.
AnimationEvent Event(float time, const char* fn, const char* s = "", int i = 0, float f = 0) {
  AnimationEvent e;
  e.time = time;
  e.functionName = fn;
  e.stringParameter = s;
  e.intParameter = i;
  e.floatParameter = f;
  return e;
}

class AnimationPlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAnimTypes();
    // The reflection data outlives a single test, so the static makes the declaration run once per
    // process.
    static bool declared = [] {
      Reflect<Receiver>()
          .Method("OnHit", &Receiver::OnHit)
          .Method("OnTick", &Receiver::OnTick)
          .Method("OnFloat", &Receiver::OnFloat)
          .Method("OnBare", &Receiver::OnBare)
          .Method("OnThrow", &Receiver::OnThrow);
      return true;
    }();
    (void)declared;
    engine.logMessageReceived += [this](const std::string& m, const std::string&, LogType t) {
      if (t == LogType::Error || t == LogType::Exception) errors.push_back(m);
    };
  }

  // A clip of 1 s moving localPosition.x linearly from `from` to `to`.
  AnimationClip* Clip(const char* name, WrapMode mode, float from = 0, float to = 10) {
    auto* c = Object::New<AnimationClip>();
    c->set_name(name);
    c->wrapMode = mode;
    // The clip lasts 1 s, so the rise equals the slope. Using it as the tangent at both keys makes
    // the curve a straight line: from 0 to 10, time 0.35 gives x = 3.5.
    float slope = to - from;
    c->SetCurve("", "localPosition.x", AnimationCurve({Keyframe(0, from, slope, slope), Keyframe(1, to, slope, slope)}));
    return c;
  }

  // An object with a receiver and an Animation holding `clips`, the first one the default.
  Animation* Animated(const char* name, std::vector<AnimationClip*> clips) {
    GameObject* go = GameObject::Create(name);
    // Each call replaces `receiver`. A test with two objects must save the first pointer before
    // making the second.
    receiver = go->AddComponent<Receiver>();
    // Inactive while it is being set up, so the Animation is first enabled with its clips in place
    // and automatic play off.
    go->SetActive(false);
    auto* a = go->AddComponent<Animation>();
    a->playAutomatically = false;
    for (AnimationClip* c : clips) a->AddClip(c, c->name());
    // `clips` must not be empty, since its first element is read here.
    a->set_clip(clips.front());
    go->SetActive(true);
    return a;
  }

  static float X(const Animation* a) { return a->transform()->localPosition().x; }

  Engine engine;
  // Built from `engine`, so it has to be declared after it.
  Player player{engine, PlayerConfig{1.0, 0.02}};
  Receiver* receiver = nullptr;
  std::vector<std::string> errors;
};

TEST_F(AnimationPlaybackTest, WrapModesSpeedAndTimeScaleMoveThePlayHead) {
  struct Case {
    const char* what;
    WrapMode clipMode, stateMode;
    float speed, timeScale, seconds;
    float x;
    bool playing;
  } cases[] = {
      {"half way", WrapMode::Loop, WrapMode::Loop, 1, 1, 0.5f, 5, true},
      {"loop wraps", WrapMode::Once, WrapMode::Loop, 1, 1, 1.25f, 2.5f, true},
      {"ping-pong reflects", WrapMode::Once, WrapMode::PingPong, 1, 1, 1.25f, 7.5f, true},
      {"clamp-forever holds", WrapMode::Once, WrapMode::ClampForever, 1, 1, 1.25f, 10, true},
      {"once stops at its end", WrapMode::Loop, WrapMode::Once, 1, 1, 1.25f, 10, false},
      {"default takes the clip's mode", WrapMode::Loop, WrapMode::Default, 1, 1, 1.25f, 2.5f, true},
      {"speed 2", WrapMode::Once, WrapMode::ClampForever, 2, 1, 0.5f, 10, true},
      {"time scale 0.5", WrapMode::Once, WrapMode::ClampForever, 1, 0.5f, 1, 5, true},
  };
  for (const Case& c : cases) {
    Animation* a = Animated(c.what, {Clip("move", c.clipMode)});
    ASSERT_TRUE(a->Play("move"));
    AnimState* s = (*a)["move"];
    // The state's mode overrides the clip's. Only Default falls back to the clip, which is why
    // that case loops.
    s->wrapMode = c.stateMode;
    s->speed = c.speed;
    Time::set_timeScale(c.timeScale);
    // Adding 0.5 rounds to the nearest frame count, so a quotient just below 25 doesn't lose a
    // frame.
    player.RunFrames(static_cast<int>(c.seconds / 0.05f + 0.5f), 0.05);
    EXPECT_NEAR(X(a), c.x, 1e-3) << c.what;
    EXPECT_EQ(a->isPlaying(), c.playing) << c.what;
    EXPECT_EQ(s->enabled, c.playing) << c.what;
    Object::DestroyImmediate(a->gameObject());
  }
}

TEST_F(AnimationPlaybackTest, CrossFadeMovesTheWeightsLinearlyAndMixesTheClips) {
  Animation* a = Animated("hero", {Clip("a", WrapMode::Loop), Clip("b", WrapMode::Loop, 20, 20)});
  a->Play("a");
  player.RunFrames(4, 0.05);  // "a" at 0.2 s
  ASSERT_TRUE(a->CrossFade("b", 0.3f));
  // 0.15 s is half of the fade. "a" keeps playing while it fades, so the mix is half of 3.5 plus
  // half of 20, or 11.75.
  player.RunFrames(3, 0.05);
  AnimState* sa = (*a)["a"];
  AnimState* sb = (*a)["b"];
  EXPECT_NEAR(sa->weight, 0.5f, 1e-4);
  EXPECT_NEAR(sb->weight, 0.5f, 1e-4);
  EXPECT_NEAR(X(a), 0.5f * 3.5f + 0.5f * 20, 1e-3);  // "a" at 0.35 s gives 3.5, "b" holds 20
  // Completes the 0.3 s; the clip faded out is then stopped, not left running at weight 0.
  player.RunFrames(3, 0.05);
  EXPECT_FALSE(a->IsPlaying("a"));
  EXPECT_TRUE(a->IsPlaying("b"));
  EXPECT_FLOAT_EQ(sb->weight, 1);
  EXPECT_NEAR(X(a), 20, 1e-3);
  // A zero fade is a plain Play.
  ASSERT_TRUE(a->CrossFade("a", 0));
  // True without another frame: the other clip stops inside the CrossFade call itself.
  EXPECT_FALSE(a->IsPlaying("b"));
  EXPECT_FLOAT_EQ(sa->weight, 1);
}

TEST_F(AnimationPlaybackTest, EventsFireInTimeOrderWithTheParameterTheirMethodTakes) {
  AnimationClip* clip = Clip("swing", WrapMode::Loop);
  // Added out of time order on purpose, and they must still fire sorted. No object has a method
  // called "Nobody".
  clip->AddEvent(Event(0.8f, "OnTick", "", 3));
  clip->AddEvent(Event(0.2f, "OnHit", "x"));
  clip->AddEvent(Event(0.5f, "OnFloat", "", 0, 1.5f));
  clip->AddEvent(Event(0.6f, "Nobody"));
  Animation* a = Animated("hero", {clip});
  a->Play();
  player.Step(0.1);
  EXPECT_TRUE(receiver->calls.empty());
  player.Step(0.8);  // 0.1 → 0.9
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"OnHit x", "OnFloat 1.500000", "OnTick 3"}));
  EXPECT_TRUE(errors.empty()) << errors.front();  // a method nobody has is not an error

  std::vector<ClipEventRecord> trace = AnimationSystem::Get().trace();
  // Events without a receiver are traced as well, hence four records for three calls.
  ASSERT_EQ(trace.size(), 4u);
  EXPECT_EQ(trace[2].function, "Nobody");
  EXPECT_FALSE(trace[2].received);
  EXPECT_EQ(trace[3].object, "hero");
  EXPECT_EQ(trace[3].clip, "swing");
  // The record holds 0.9, where the step ended, not the event's own time of 0.8.
  EXPECT_NEAR(trace[3].time, 0.9, 1e-6);

  // Across the wrap: 0.9 → 1.3 fires nothing past 0.8, then 0.2 of the next cycle.
  receiver->calls.clear();
  player.Step(0.4);
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"OnHit x"}));

  // A loop run for 2.5 s from its start hits 0.2 three times.
  receiver->calls.clear();
  // Play starts again from 0, so the event is met at 0.2, 1.2 and 2.2.
  a->Play();
  player.RunFrames(50, 0.05);
  EXPECT_EQ(std::count(receiver->calls.begin(), receiver->calls.end(), "OnHit x"), 3);

  // Ping-pong: the way back passes the events in reverse order.
  receiver->calls.clear();
  a->Play();
  (*a)["swing"]->wrapMode = WrapMode::PingPong;
  // The way out fires the events in forward order. The log is cleared next, so only the way back
  // is compared.
  player.Step(0.9);
  receiver->calls.clear();
  player.Step(0.95);  // 0.9 → 1 → 0.15
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"OnTick 3", "OnFloat 1.500000", "OnHit x"}));
}

TEST_F(AnimationPlaybackTest, BasedOnRenderersStepsOnlyWhileARendererBelowIsVisible) {
  AnimationClip* clip = Clip("bob", WrapMode::Loop);
  clip->AddEvent(Event(0.2f, "OnBare"));
  Animation* a = Animated("rock", {clip});
  a->cullingType = AnimationCullingType::BasedOnRenderers;
  GameObject* child = GameObject::Create("mesh");
  child->transform()->SetParent(a->transform());
  auto* renderer = child->AddComponent<MeshRenderer>();
  a->Play();
  player.RunFrames(10, 0.05);
  // The play head itself stands still: the skipped half second is not made up when the renderer
  // becomes visible.
  EXPECT_FLOAT_EQ((*a)["bob"]->time, 0);
  EXPECT_TRUE(receiver->calls.empty());

  renderer->SetVisible(true);
  // Starts from 0 and reaches 0.5, passing the event at 0.2 once.
  player.RunFrames(10, 0.05);
  EXPECT_NEAR((*a)["bob"]->time, 0.5f, 1e-4);
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"OnBare"}));

  renderer->SetVisible(false);
  // Time now advances again although the renderer is hidden.
  a->cullingType = AnimationCullingType::AlwaysAnimate;
  player.RunFrames(10, 0.05);
  EXPECT_NEAR((*a)["bob"]->time, 1.0f, 1e-4);
}

TEST_F(AnimationPlaybackTest, HandlersThatStopRemoveDisableOrDestroyEndTheStepSafely) {
  struct Case {
    const char* what;
    std::function<void(Animation*)> inHandler;
  } cases[] = {
      {"Stop", [](Animation* a) { a->Stop(); }},
      {"RemoveClip", [](Animation* a) { a->RemoveClip("swing"); }},
      {"disable", [](Animation* a) { a->set_enabled(false); }},
      {"Destroy", [](Animation* a) { Object::DestroyImmediate(a->gameObject()); }},
  };
  for (const Case& c : cases) {
    AnimationClip* clip = Clip("swing", WrapMode::Loop);
    clip->AddEvent(Event(0.2f, "OnHit", "x"));
    clip->AddEvent(Event(0.8f, "OnTick", "", 3));
    Animation* a = Animated(c.what, {clip});
    // Saved now, because making the second object below points `receiver` at that one.
    Receiver* r = receiver;
    // In the Destroy case both `a` and `r` dangle after the step. This reference then reads null,
    // which keeps the check below from touching them.
    Ref<GameObject> go(a->gameObject());
    r->onHit = [a, &c] { c.inHandler(a); };
    // A second animated object, stepped after the first, goes on in the same step.
    Animation* other = Animated("other", {Clip("swing", WrapMode::Loop)});
    // Added through GetClip, so it lands on the clip the second Animation holds and not on the
    // first clip of the same name.
    other->GetClip("swing")->AddEvent(Event(0.5f, "OnBare"));
    a->Play();
    other->Play();
    player.Step(0.1);
    // Crosses 0.2 and 0.8 in one step. The handler at 0.2 ends playback, so the OnTick queued for
    // 0.8 must not be delivered.
    player.Step(0.8);
    if (GameObject* alive = go.get()) {
      EXPECT_EQ(r->calls, (std::vector<std::string>{"OnHit x"})) << c.what;
      Object::DestroyImmediate(alive);
    }
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"OnBare"})) << c.what;
    Object::DestroyImmediate(other->gameObject());
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(AnimationPlaybackTest, AThrowingHandlerIsReportedAndTheOthersGoOn) {
  AnimationClip* clip = Clip("swing", WrapMode::Loop);
  clip->AddEvent(Event(0.2f, "OnThrow"));
  clip->AddEvent(Event(0.8f, "OnTick", "", 3));
  Animation* a = Animated("hero", {clip});
  Receiver* r = receiver;
  Animation* other = Animated("other", {Clip("wave", WrapMode::Loop)});
  other->GetClip("wave")->AddEvent(Event(0.5f, "OnBare"));
  a->Play();
  other->Play();
  // One step crosses both events. The failure at 0.2 costs neither the later event of the same
  // clip nor the event of the other object.
  player.Step(0.9);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("OnThrow"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("swing"), std::string::npos) << errors[0];
  EXPECT_EQ(r->calls, (std::vector<std::string>{"OnTick 3"}));
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"OnBare"}));
}

TEST_F(AnimationPlaybackTest, AClipOfLengthZeroSamplesOnceAndFiresItsEventsOncePerPlay) {
  auto* clip = Object::New<AnimationClip>();
  clip->set_name("pose");
  clip->wrapMode = WrapMode::Loop;
  // A single key at time 0 gives a clip of length 0, whose looped time could not be found by
  // dividing by the length.
  clip->SetCurve("", "localPosition.x", AnimationCurve({Keyframe(0, 4)}));
  clip->AddEvent(Event(0, "OnBare"));
  Animation* a = Animated("hero", {clip});
  a->Play();
  // Five frames, but the event belongs to the first one alone. The second Play earns it one more
  // call, making two.
  player.RunFrames(5, 0.05);
  EXPECT_FLOAT_EQ((*a)["pose"]->time, 0);
  EXPECT_FLOAT_EQ(X(a), 4);
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"OnBare"}));
  a->Play();
  player.RunFrames(5, 0.05);
  EXPECT_EQ(receiver->calls.size(), 2u);
  EXPECT_TRUE(errors.empty());
}

// A frame that crosses many wraps fires the clip's events once; a clip too short to wrap plays
// still, with one warning, whatever its wrap mode.
TEST_F(AnimationPlaybackTest, AFrameAcrossManyWrapsFiresOnePassAndATooShortClipPlaysStill) {
  struct Case {
    const char* what;
    WrapMode mode;
    float speed;
    double step;
    std::vector<std::string> calls;
  } cases[] = {
      {"one wrap, as before", WrapMode::Loop, 1, 0.7, {"OnHit b", "OnHit a"}},  // 0.7 → 1.4: b, then a again
      {"ten wraps forward", WrapMode::Loop, 10, 1.0, {"OnHit a", "OnHit b"}},
      {"ten wraps backward", WrapMode::Loop, -10, 1.0, {"OnHit b", "OnHit a"}},
      {"ping-pong, ten wraps", WrapMode::PingPong, 10, 1.0, {"OnHit a", "OnHit b"}},
  };
  // At speed 10 or -10 a 1 s step covers ten clip lengths, and each event is still reported once.
  // The order follows the direction of travel: a, b forward and b, a backward.
  for (const Case& c : cases) {
    AnimationClip* clip = Clip("swing", WrapMode::Once);
    clip->AddEvent(Event(0.25f, "OnHit", "a"));
    clip->AddEvent(Event(0.75f, "OnHit", "b"));
    Animation* a = Animated(c.what, {clip});
    a->Play();
    AnimState* s = (*a)["swing"];
    s->wrapMode = c.mode;
    s->speed = c.speed;
    // Only the single-wrap case needs a start inside the clip. The call this step causes is
    // cleared before the measured one.
    if (c.speed == 1) player.Step(0.7);  // to 0.7, past a
    receiver->calls.clear();
    player.Step(c.step);
    EXPECT_EQ(receiver->calls, c.calls) << c.what;
  }

  // The clip of 56 bytes that once queued 3.3e7 events in a frame.
  std::vector<std::string> warnings;
  engine.logMessageReceived += [&](const std::string& m, const std::string&, LogType t) {
    if (t == LogType::Warning) warnings.push_back(m);
  };
  for (float length : {1e-9f, 1e-30f, 1e-4f}) {
    for (WrapMode mode : {WrapMode::Loop, WrapMode::PingPong}) {
      // A fresh clip for each pair of length and mode, since the warning is given once per clip.
      auto* tiny = Object::New<AnimationClip>();
      tiny->set_name("tiny");
      tiny->set_length(length);
      tiny->wrapMode = mode;
      tiny->AddEvent(Event(0, "OnBare"));
      Animation* a = Animated("still", {tiny});
      a->Play();
      receiver->calls.clear();
      // The frames are far longer than the clips: even 1e-4 s would wrap over 300 times in one.
      // The clip is treated like one of length 0, so its time stays 0 and its event fires once.
      player.RunFrames(5, 1.0 / 30);
      EXPECT_EQ(receiver->calls, std::vector<std::string>{"OnBare"}) << length;
      EXPECT_FLOAT_EQ((*a)["tiny"]->time, 0);
    }
  }
  // One line per clip, naming it.
  ASSERT_EQ(warnings.size(), 6u);
  EXPECT_NE(warnings[0].find("Animation clip 'tiny'"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("is 1e-09 s long"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("plays as a still clip"), std::string::npos) << warnings[0];
  EXPECT_TRUE(errors.empty());
}

}  // namespace
