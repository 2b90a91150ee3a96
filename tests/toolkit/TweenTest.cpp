/*
 * Plays tweens with fixed frame times and checks the value, progress and state they reach. A tween
 * is added as a component with its fields set by hand, or started by Begin, which goes from the
 * object's current value to the given target. Each frame moves the tween factor by the frame time
 * times amountPerDelta, whose size is one over the duration, and the factor sets the value. The
 * expected numbers are therefore mostly frame time over duration.
 */
#include <gtest/gtest.h>

#include "ToolkitTestUtil.h"
#include "toolkit/Tweens.h"

using namespace engine;
using namespace toolkit;
using toolkit_test::UITest;

namespace {

class TweenTest : public UITest {};

TEST_F(TweenTest, TweenAlphaSampledPerFrame) {
  UIWidget* w = AddWidget("W", rootGo, Vector3(0, 0, 0), 10, 10, 1);
  auto* t = w->gameObject()->AddComponent<TweenAlpha>();
  t->from = 0;
  t->to = 1;
  t->duration = 0.3f;
  // Each frame adds 0.075 / 0.3 = 0.25.
  const float expected[] = {0.25f, 0.5f, 0.75f};
  for (float e : expected) {
    player.Step(0.075);
    EXPECT_NEAR(w->alpha(), e, 1e-4f);
    EXPECT_TRUE(t->enabled());
  }
  player.Step(0.075);
  // The fourth frame brings the sum to about 1, and this fifth one passes the end even if rounding
  // left it just short.
  player.Step(0.075);
  EXPECT_FLOAT_EQ(w->alpha(), 1);
  EXPECT_FALSE(t->enabled());
}

TEST_F(TweenTest, PingPongReversesAtEachEnd) {
  UIWidget* w = AddWidget("W", rootGo, Vector3(0, 0, 0), 10, 10, 1);
  auto* t = w->gameObject()->AddComponent<TweenAlpha>();
  t->from = 0;
  t->to = 1;
  t->duration = 1;
  t->style = UITween::Style::PingPong;
  Step(8, 0.1);  // 0.8
  EXPECT_NEAR(w->alpha(), 0.8f, 1e-4f);
  Step(4, 0.1);  // 1.2 turns into 0.8 on the way back
  EXPECT_NEAR(w->alpha(), 0.8f, 1e-4f);
  // The sign of the rate is the direction: negative while running back.
  EXPECT_LT(t->amountPerDelta(), 0);
  // 0.8 - 1.0 = -0.2 is folded back to 0.2, so the overshoot is kept and not cut off at the end.
  Step(10, 0.1);  // below 0 turns forward again
  EXPECT_NEAR(w->alpha(), 0.2f, 1e-4f);
  EXPECT_GT(t->amountPerDelta(), 0);
  EXPECT_TRUE(t->enabled());
}

// Scripts may change the duration of a running tween: the rate follows from the next frame on.
TEST_F(TweenTest, AChangedDurationSetsTheRateFromTheNextFrame) {
  UIWidget* w = AddWidget("W", rootGo, Vector3(0, 0, 0), 10, 10, 1);
  auto* t = w->gameObject()->AddComponent<TweenAlpha>();
  t->from = 0;
  t->to = 1;
  t->duration = 1;
  Step(2, 0.1);
  EXPECT_NEAR(t->tweenFactor(), 0.2f, 1e-4f);
  t->duration = 0.5f;
  // The rate follows the field at once, 1 / 0.5 = 2, while the factor stays at 0.2. Two frames
  // then add 0.1 × 2 each, giving 0.6.
  EXPECT_NEAR(t->amountPerDelta(), 2.0f, 1e-5f);
  Step(2, 0.1);
  EXPECT_NEAR(t->tweenFactor(), 0.6f, 1e-4f);
  // The rate falls to 1 / 4 = 0.25, so two frames add 0.05 to 0.6.
  t->duration = 4;
  Step(2, 0.1);
  EXPECT_NEAR(t->tweenFactor(), 0.65f, 1e-4f);
  EXPECT_NEAR(w->alpha(), 0.65f, 1e-4f);
}

TEST_F(TweenTest, DelayHoldsTheStart) {
  UIWidget* w = AddWidget("W", rootGo, Vector3(0, 0, 0), 10, 10, 1);
  auto* t = w->gameObject()->AddComponent<TweenAlpha>();
  t->from = 0;
  t->to = 1;
  t->duration = 1;
  t->delay = 0.5f;
  t->ResetToBeginning();
  // 0.4 s is still within the delay of 0.5 s; the three frames after it pass the delay.
  Step(4, 0.1);
  EXPECT_FLOAT_EQ(w->alpha(), 0);
  Step(3, 0.1);
  EXPECT_GT(w->alpha(), 0);
}

TEST_F(TweenTest, OnceTweenCallsOnFinishedOnceAndDisablesItself) {
  GameObject* go = AddChild("Mover", rootGo);
  auto* t = TweenPosition::Begin(go, 0.2f, Vector3(100, 0, 0));
  int finished = 0;
  UITween* seen = nullptr;
  t->onFinished.Add([&] {
    ++finished;
    // UITween::current names the finishing tween during its callback only, so it has to be read
    // here; afterwards it is null.
    seen = UITween::current;
  });
  // 0.5 s is well past the duration of 0.2 s, so a second call in the spare frames would show in
  // the count.
  Step(5, 0.1);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(seen, t);
  EXPECT_EQ(UITween::current, nullptr);
  EXPECT_FALSE(t->enabled());
  EXPECT_EQ(go->transform()->localPosition(), Vector3(100, 0, 0));
  // Played back it returns and finishes once more.
  t->PlayReverse();
  // The tween had disabled itself, so PlayReverse must also have set it running again.
  Step(5, 0.1);
  EXPECT_EQ(finished, 2);
  EXPECT_EQ(go->transform()->localPosition(), Vector3(0, 0, 0));
}

TEST_F(TweenTest, TweensIgnoreTheTimeScaleByDefault) {
  GameObject* go = AddChild("S", rootGo);
  auto* unscaled = TweenScale::Begin(go, 1, Vector3(2, 2, 2));
  GameObject* go2 = AddChild("S2", rootGo);
  auto* scaled = TweenScale::Begin(go2, 1, Vector3(2, 2, 2));
  scaled->ignoreTimeScale = false;
  Time::set_timeScale(0.5f);
  Step(5, 0.1);
  // Five frames are 0.5 s of real time but 0.25 s at half the time scale.
  EXPECT_NEAR(unscaled->tweenFactor(), 0.5f, 1e-4f);
  EXPECT_NEAR(scaled->tweenFactor(), 0.25f, 1e-4f);
  EXPECT_NEAR(go->transform()->localScale().x, 1.5f, 1e-4f);
}

TEST_F(TweenTest, EasingCurves) {
  struct Case {
    UITween::Method m;
    float in, out;
  };
  // EaseIn and EaseOut are quarter sine waves: sin(45°) = 0.70711, and 1 - 0.70711 = 0.29289.
  // EaseInOut takes sin(2πx) / 2π off x, so 0.25 gives 0.25 - 0.15915 = 0.09085. The bounces are
  // checked at one end each.
  const Case cases[] = {
      {UITween::Method::Linear, 0.5f, 0.5f},    {UITween::Method::EaseIn, 0.5f, 0.29289f},
      {UITween::Method::EaseOut, 0.5f, 0.70711f}, {UITween::Method::EaseInOut, 0.5f, 0.5f},
      {UITween::Method::EaseInOut, 0.25f, 0.09085f}, {UITween::Method::BounceOut, 1, 1},
      {UITween::Method::BounceIn, 0, 0},
  };
  for (const auto& c : cases) EXPECT_NEAR(UITween::Ease(c.m, c.in), c.out, 1e-4f) << static_cast<int>(c.m);
}

TEST_F(TweenTest, TweenColorAndRotation) {
  UIWidget* w = AddWidget("W", rootGo, Vector3(0, 0, 0), 10, 10, 1);
  TweenColor::Begin(w->gameObject(), 0.4f, Color(1, 0, 0, 1));
  Step(2, 0.1);
  // Half of the 0.4 s has passed, so green is halfway from 1 to 0.
  EXPECT_NEAR(w->color().g, 0.5f, 1e-4f);
  GameObject* go = AddChild("R", rootGo);
  TweenRotation::Begin(go, 0.2f, Quaternion::Euler(0, 0, 90));
  Step(3, 0.1);
  // The angle is read back from a quaternion, hence the wider tolerance.
  EXPECT_NEAR(go->transform()->localEulerAngles().z, 90, 1e-2f);
}

}  // namespace
