// Control transitions: a button's states tween its target's colour over its duration, a
// toggle fades its active sprite unless it switches at once. Mouse and touches come through the
// input feed on 1/60 s frames.
#include <gtest/gtest.h>

#include "toolkit/ToolkitTestUtil.h"
#include "toolkit/Tweens.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIToggle.h"

using engine::Color;
using engine::GameObject;
using engine::TouchPhase;
using engine::Vector3;
using namespace toolkit;

namespace {

constexpr double kFrame = 1.0 / 60;

void ExpectColor(const Color& c, float r, float g, float b) {
  EXPECT_NEAR(c.r, r, 1e-3);
  EXPECT_NEAR(c.g, g, 1e-3);
  EXPECT_NEAR(c.b, b, 1e-3);
}

// A white 200 × 100 button at the root's centre on a desktop (so the mouse hovers).
class ControlTransitionTest : public toolkit_test::UITest {
 protected:
  void SetUp() override {
    engine.profile.platform = engine::RuntimePlatform::LinuxPlayer;
    UITest::SetUp();
    widget = AddWidget("Button", rootGo, Vector3(0, 0, 0), 200, 100, 1, true);
    button = widget->gameObject()->AddComponent<UIButton>();
    MouseAt(600, 400);
  }
  void Frame(int n = 1) { Step(n, kFrame); }
  void MouseAt(float x, float y) {
    engine.inputFeed().MousePos(Pixel(x, y).x, Pixel(x, y).y);
    Frame();
  }
  UIWidget* widget = nullptr;
  UIButton* button = nullptr;
};

TEST_F(ControlTransitionTest, HoverTweensTheColourOverTheButtonsDuration) {
  ASSERT_FLOAT_EQ(button->duration, 0.2f);
  ExpectColor(widget->color(), 1, 1, 1);
  MouseAt(0, 0);  // the hover comes in this frame; the tween steps from the next
  EXPECT_EQ(button->state(), UIButton::State::Hover);
  Frame(6);  // 0.1 s: halfway to (225, 200, 150) / 255
  ExpectColor(widget->color(), 0.941f, 0.892f, 0.794f);
  Frame(6);  // 0.2 s: there
  EXPECT_EQ(widget->color(), button->hover);
  Frame(10);
  EXPECT_EQ(widget->color(), button->hover);
  MouseAt(600, 400);  // and back to the normal colour the same way
  Frame(6);
  ExpectColor(widget->color(), 0.941f, 0.892f, 0.794f);
  Frame(6);
  EXPECT_EQ(widget->color(), Color::white());
}

TEST_F(ControlTransitionTest, AnImmediateStateAppliesAtOnceAndStopsARunningTween) {
  MouseAt(0, 0);
  Frame(3);
  button->SetState(UIButton::State::Pressed, true);
  EXPECT_EQ(widget->color(), button->pressed);
  Frame(20);  // the hover tween does not come back
  EXPECT_EQ(widget->color(), button->pressed);
  button->duration = 0;  // no duration: every state at once
  button->SetState(UIButton::State::Hover, false);
  EXPECT_EQ(widget->color(), button->hover);
}

TEST_F(ControlTransitionTest, ADisabledButtonIgnoresHover) {
  button->set_isEnabled(false);
  Frame(20);
  EXPECT_EQ(widget->color(), button->disabledColor);
  MouseAt(0, 0);
  Frame(20);
  EXPECT_EQ(button->state(), UIButton::State::Disabled);
  EXPECT_EQ(widget->color(), button->disabledColor);
}

TEST_F(ControlTransitionTest, AToggleFadesItsActiveSpriteUnlessInstant) {
  struct Case {
    bool instant;
    float alphaInClickFrame, alphaAfter3Frames;
  };
  const float fadeFrames = UIToggle::kFadeTime * 60;
  for (const Case c : {Case{true, 1, 1}, Case{false, 0, 3 / fadeFrames}}) {
    SCOPED_TRACE(c.instant);
    UIWidget* box = AddWidget("Box", rootGo, Vector3(-400, 0, 0), 60, 60, 1, true);
    UIWidget* check = AddWidget("Check", box->gameObject(), Vector3(0, 0, 0), 60, 60, 2);
    auto* toggle = box->gameObject()->AddComponent<UIToggle>();
    toggle->activeSprite = check;
    toggle->instantTween = c.instant;
    Frame();
    EXPECT_FLOAT_EQ(check->alpha(), 0);  // off from the start, at once
    engine.inputFeed().Touch(1, TouchPhase::Began, Pixel(-400, 0).x, Pixel(-400, 0).y);
    Frame();
    engine.inputFeed().Touch(1, TouchPhase::Ended, Pixel(-400, 0).x, Pixel(-400, 0).y);
    Frame();  // the click's frame
    ASSERT_TRUE(toggle->value());
    EXPECT_FLOAT_EQ(check->alpha(), c.alphaInClickFrame);
    Frame(3);
    EXPECT_NEAR(check->alpha(), c.alphaAfter3Frames, 0.01);
    Frame(10);
    EXPECT_FLOAT_EQ(check->alpha(), 1);
    toggle->Set(false);
    if (c.instant) {
      EXPECT_FLOAT_EQ(check->alpha(), 0);
    }
    Frame(10);
    EXPECT_FLOAT_EQ(check->alpha(), 0);
    engine::Object::DestroyImmediate(box->gameObject());
  }
}

}  // namespace
