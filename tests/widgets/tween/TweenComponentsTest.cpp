// The small tween components: whole-unit widget sizes, group alpha, the bar's swing, the slider
// run that wraps and stops, the duration changer's single report, the panel fade's clamped
// fraction with its finish and abort, the one-turn circle on real time, and the cutscene event
// that plays a tween group.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Time.h"
#include "engine/timeline/Cutscene.h"
#include "engine/timeline/TimelineTrack.h"
#include "toolkit/ToolkitTestUtil.h"
#include "toolkit/Tweens.h"
#include "toolkit/UIProgressBar.h"
#include "toolkit/UITweenPlayer.h"
#include "ui/UITools.h"
#include "widgets/tween/AnimatedAlpha.h"
#include "widgets/tween/TriggerTweenAnimation.h"
#include "widgets/tween/TweenDurationChanger.h"
#include "widgets/tween/TweenGroupAlpha.h"
#include "widgets/tween/TweenSliderChange.h"
#include "widgets/tween/TweenWidgetSize.h"
#include "widgets/tween/UIObjCircle.h"
#include "widgets/tween/UIProgressBarTween.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {

class TweenComponentsTest : public toolkit_test::UITest {
 protected:
  void TearDown() override { engine::Time::set_timeScale(1); }
};

TEST_F(TweenComponentsTest, WidgetSizeLandsOnWholeUnitsOfTheNearestWidget) {
  auto* widget = AddWidget("Frame", rootGo, Vector3(0, 0, 0), 10, 10, 1);
  GameObject* inner = AddChild("Inner", widget->gameObject());
  TweenWidgetSize* tween = TweenWidgetSize::Begin(inner, 0, Vector2(100.7f, 50.2f));
  ASSERT_NE(tween, nullptr);
  EXPECT_EQ(widget->width(), 100);
  EXPECT_EQ(widget->height(), 50);
  EXPECT_FALSE(tween->enabled());

  // Over a second (the toolkit's tweens run on real time): half way, then the end.
  TweenWidgetSize::Begin(inner, 1, Vector2(200, 150));
  EXPECT_EQ(tween->from, Vector2(100, 50));
  Step(5, 0.1);
  EXPECT_EQ(widget->width(), 150);
  EXPECT_EQ(widget->height(), 100);
  Step(6, 0.1);
  EXPECT_EQ(widget->width(), 200);
  EXPECT_EQ(widget->height(), 150);

  // No widget anywhere above: the flag is cleared and nothing is sized.
  GameObject* bare = AddChild("Bare", rootGo);
  auto* lost = bare->AddComponent<TweenWidgetSize>();
  lost->updateWidget = true;
  lost->SetEndToCurrentValue();
  EXPECT_FALSE(lost->updateWidget);
  EXPECT_EQ(lost->value(), Vector2(0, 0));
}

TEST_F(TweenComponentsTest, GroupAlphaReachesInactiveWidgetsAndKeepsTheirColour) {
  GameObject* group = AddChild("Group", rootGo);
  auto* a = AddWidget("A", group, Vector3(0, 0, 0), 10, 10, 1);
  auto* b = AddWidget("B", group, Vector3(0, 0, 0), 10, 10, 1);
  a->set_color(engine::Color(1, 0, 0, 1));
  b->gameObject()->SetActive(false);
  auto* tween = group->AddComponent<TweenGroupAlpha>();
  tween->set_value(0.25f);
  EXPECT_FLOAT_EQ(a->alpha(), 0.25f);
  EXPECT_FLOAT_EQ(b->alpha(), 0.25f);
  EXPECT_FLOAT_EQ(a->color().r, 1);
  EXPECT_FLOAT_EQ(tween->value(), 0.25f);
  tween->from = 1;
  tween->to = 0;
  tween->SetStartToCurrentValue();
  EXPECT_FLOAT_EQ(b->alpha(), 1);
  // Widgets added after the first use are not animated.
  auto* late = AddWidget("Late", group, Vector3(0, 0, 0), 10, 10, 1);
  tween->SetEndToCurrentValue();
  EXPECT_FLOAT_EQ(a->alpha(), 0);
  EXPECT_FLOAT_EQ(late->alpha(), 1);

  GameObject* empty = AddChild("Empty", rootGo);
  EXPECT_FLOAT_EQ(empty->AddComponent<TweenGroupAlpha>()->value(), 1);
  // Begin starts the toolkit's own alpha tween on the object.
  toolkit::UITween* single = TweenGroupAlpha::Begin(a->gameObject(), 0, 0.5f);
  EXPECT_NE(dynamic_cast<toolkit::TweenAlpha*>(single), nullptr);
  EXPECT_FLOAT_EQ(a->alpha(), 0.5f);
}

TEST_F(TweenComponentsTest, ProgressBarSwingsBetweenStartAndEndEveryQuarterSecond) {
  GameObject* go = AddChild("Bar", rootGo);
  auto* bar = go->AddComponent<toolkit::UIProgressBar>();
  go->AddComponent<UIProgressBarTween>();
  std::vector<float> seen;
  for (int i = 0; i < 12; ++i) {
    Step(1, 0.0625);
    seen.push_back(bar->value());
  }
  // A quarter of the range a frame: up to 1 in four frames, a frame past the end held there, and
  // back down to 0.5.
  const std::vector<float> want = {0.625f, 0.75f, 0.875f, 1, 1, 1, 0.875f, 0.75f, 0.625f, 0.5f, 0.625f, 0.75f};
  ASSERT_EQ(seen.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(seen[i], want[i], 1e-5) << "frame " << i;
}

TEST_F(TweenComponentsTest, SliderRunsWrapToTheOtherEndAndStopAfterTheirAmount) {
  struct Case {
    float begin;
    bool up;
    float wrappedTo, endsNear;
  };
  for (const Case c : {Case{0.8f, true, 0, 0.3f}, Case{0.2f, false, 1, 0.7f}}) {
    SCOPED_TRACE(c.begin);
    GameObject* go = AddChild("Slider", rootGo);
    auto* slider = go->AddComponent<toolkit::UISlider>();
    // Through the UI facade, as the scripts start it.
    UITools::AddSliderTweeen(go, c.begin, 0.5f, c.up, 1);
    auto* run = go->GetComponent<TweenSliderChange>();
    ASSERT_NE(run, nullptr);
    bool wrapped = false;
    for (int i = 0; i < 8; ++i) {
      Step(1, 0.1);
      wrapped = wrapped || slider->value() == c.wrappedTo;
    }
    EXPECT_TRUE(wrapped);
    EXPECT_TRUE(run->finsh);
    EXPECT_NEAR(slider->value(), c.endsNear, 0.1f + 1e-4f);
    const float stopped = slider->value();
    Step(5, 0.1);
    EXPECT_FLOAT_EQ(slider->value(), stopped);
    // Each call adds one more run.
    UITools::AddSliderTweeen(go, 0, 0.1f, true, 1);
    EXPECT_EQ(go->GetComponents<TweenSliderChange>().size(), 2u);
  }
}

TEST_F(TweenComponentsTest, DurationChangerReportsTheRotationTargetOnce) {
  GameObject* go = AddChild("Spinner", rootGo);
  auto* rotation = go->AddComponent<toolkit::TweenRotation>();
  rotation->duration = 2;
  auto* changer = go->AddComponent<TweenDurationChanger>();
  std::vector<double> reports;
  GameObject* reported = nullptr;
  const double start = engine::Time::timeAsDouble();
  changer->ResetTrDur(1, 4, [&](GameObject* g) {
    reports.push_back(engine::Time::timeAsDouble() - start);
    reported = g;
  });
  EXPECT_FLOAT_EQ(changer->deltaTr, -0.25f);
  Step(60, 0.1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NEAR(reports[0], 3.6, 0.11);
  EXPECT_EQ(reported, go);
  EXPECT_NEAR(rotation->duration, 1.1f, 0.03f);

  // Set up from its fields when created: the scale tween's duration grows at 1 a second and
  // stops within reach of its target, without a report.
  GameObject* held = AddChild("Held", rootGo);
  held->SetActive(false);
  auto* scale = held->AddComponent<toolkit::TweenScale>();
  scale->duration = 1;
  auto* grower = held->AddComponent<TweenDurationChanger>();
  grower->targetScaleDuration = 3;
  grower->scaleChangeTime = 2;
  held->SetActive(true);
  Step(10, 0.1);
  EXPECT_NEAR(scale->duration, 2, 1e-3);
  Step(30, 0.1);
  const float reached = scale->duration;
  EXPECT_NEAR(reached, 3, 0.1f + 1e-3f);
  Step(5, 0.1);
  EXPECT_FLOAT_EQ(scale->duration, reached);
  EXPECT_FALSE(grower->mTsSame);
  // Without a rotation tween there is nothing to reset.
  grower->ResetTrDur(5, 1, nullptr);
  EXPECT_FLOAT_EQ(grower->targetRotDuration, 0);
}

TEST_F(TweenComponentsTest, PanelFadeHoldsItsClampedFractionThenFinishesTheFrameAfter) {
  auto* widget = AddWidget("Panel", rootGo, Vector3(0, 0, 0), 10, 10, 1);
  auto* fade = widget->gameObject()->AddComponent<AnimatedAlpha>();
  Step(1, 0.1);
  int finished = 0, aborted = 0;
  fade->panelFade(2, 0.5f, 1, [&] { ++finished; }, [&] { ++aborted; });
  // The first step ran at once; nine more frames make one second: still 0.5.
  Step(9, 0.1);
  EXPECT_FLOAT_EQ(fade->alpha, 0.5f);
  EXPECT_FLOAT_EQ(widget->alpha(), 0.5f);
  Step(1, 0.1);
  EXPECT_GT(fade->alpha, 0.5f);
  int frames = 10, reachedAt = -1;
  while (frames < 40 && finished == 0) {
    Step(1, 0.1);
    ++frames;
    if (reachedAt < 0 && fade->alpha == 1) reachedAt = frames;
  }
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(frames, reachedAt + 1);
  EXPECT_FLOAT_EQ(widget->alpha(), 1);

  // A fade from a value to itself finishes on the next frame.
  fade->panelFade(1, 1, 1, [&] { ++finished; }, [&] { ++aborted; });
  EXPECT_EQ(finished, 1);
  Step();
  EXPECT_EQ(finished, 2);

  // Disabling calls the abort callback, every time; deactivating ends a fade without finish.
  fade->set_enabled(false);
  fade->set_enabled(true);
  fade->panelFade(1, 1, 0, [&] { ++finished; }, [&] { ++aborted; });
  widget->gameObject()->SetActive(false);
  EXPECT_EQ(aborted, 2);
  widget->gameObject()->SetActive(true);
  Step(20, 0.1);
  EXPECT_EQ(finished, 2);
  fade->abortFunc = nullptr;  // it outlives this test's counters
}

TEST_F(TweenComponentsTest, CircleTurnsOnceFromTheTopOnRealTime) {
  GameObject* go = AddChild("Orbit", rootGo);
  go->transform()->set_localPosition(Vector3(5, 7, 0));
  auto* circle = go->AddComponent<UIObjCircle>();
  // The centre given here gives way to where the object stands on its first frame.
  circle->StartMove(Vector2(100, 100), 30, 10);
  engine::Time::set_timeScale(0.5f);
  Step(25, 0.1);
  Vector3 p = go->transform()->localPosition();
  EXPECT_NEAR(p.x, 35, 1e-3);
  EXPECT_NEAR(p.y, 7, 1e-3);
  // Paused at time scale 0: no time passes.
  engine::Time::set_timeScale(0);
  Step(10, 0.1);
  EXPECT_NEAR(go->transform()->localPosition().x, 35, 1e-3);
  engine::Time::set_timeScale(1);
  Step(80, 0.1);
  p = go->transform()->localPosition();
  EXPECT_FALSE(circle->move);
  EXPECT_NEAR(p.x, 5, 1e-3);
  EXPECT_NEAR(p.y, 37, 1e-3);
  // A turn of no time ends at once at the top instead of leaving the circle.
  circle->SetTime(0, 0);
  circle->StartMove(true);
  Step();
  EXPECT_FALSE(circle->move);
  EXPECT_NEAR(go->transform()->localPosition().y, 37, 1e-3);
}

TEST_F(TweenComponentsTest, ACutsceneEventPlaysOneTweenGroupOfItsActorFromTheStart) {
  GameObject* actor = AddChild("Actor", rootGo);
  auto* shown = actor->AddComponent<toolkit::TweenScale>();
  shown->tweenGroup = 3;
  shown->from = Vector3(0, 0, 0);
  shown->to = Vector3(2, 2, 2);
  shown->set_enabled(false);
  auto* other = actor->AddComponent<toolkit::TweenAlpha>();
  other->tweenGroup = 1;
  other->set_enabled(false);

  GameObject* root = engine::GameObject::Create("Cutscene");
  auto* cutscene = root->AddComponent<engine::Cutscene>();
  cutscene->duration = 1;
  GameObject* groupGo = AddChild("ActorGroup", root);
  auto* group = groupGo->AddComponent<engine::ActorTrackGroup>();
  group->actor = actor;
  GameObject* trackGo = AddChild("Events", groupGo);
  trackGo->AddComponent<engine::ActorItemTrack>();
  GameObject* eventGo = AddChild("Grow", trackGo);
  auto* trigger = eventGo->AddComponent<TriggerTweenAnimation>();
  trigger->playGroup = 3;
  trigger->firetime = 0.5f;

  cutscene->Play();
  Step(4, 0.1);
  EXPECT_FALSE(shown->enabled());
  Step(2, 0.1);
  EXPECT_TRUE(shown->enabled());
  EXPECT_FALSE(other->enabled());
  auto* player = actor->GetComponent<toolkit::UITweenPlayer>();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->tweenGroup, 3);
  EXPECT_TRUE(player->resetOnPlay);
}

}  // namespace
