// The follow camera's scene touch record from the engine's real touches: a finger whose press
// began on a widget stays the UI's until it lifts, whatever else touches the screen; the other
// fingers drag and pinch the scene.
#include <gtest/gtest.h>

#include "presentation/PresentationPending.h"
#include "toolkit/ToolkitTestUtil.h"

namespace {

using engine::TouchPhase;
using engine::Vector2;

// A 200 × 200 button at the screen's centre: pixels 860 to 1060 across, 440 to 640 up.
class SceneTouchTest : public toolkit_test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    AddWidget("Button", rootGo, engine::Vector3(0, 0, 0), 200, 200, 1, true);
    Step();
  }
  // Feeds the touches, steps one frame and reads the record of that frame.
  IPresentationInput::SceneTouch Frame(std::initializer_list<std::tuple<int, TouchPhase, Vector2>> touches) {
    for (const auto& [finger, phase, at] : touches) engine.inputFeed().Touch(finger, phase, at.x, at.y);
    Step();
    delta = PresentationPending::Input().DeltaScale();
    return PresentationPending::Input().SceneData();
  }
  float delta = 0;
};

TEST_F(SceneTouchTest, APressThatBeganOnAWidgetIsTheUisUntilItLiftsEvenOffTheWidget) {
  auto t = Frame({{0, TouchPhase::Began, Vector2(960, 540)}});
  EXPECT_FALSE(t.IsClick || t.IsPressed);
  t = Frame({{0, TouchPhase::Moved, Vector2(300, 300)}});
  EXPECT_FALSE(t.IsClick || t.IsPressed);
  t = Frame({{0, TouchPhase::Ended, Vector2(300, 300)}});
  EXPECT_FALSE(t.IsRaise);
  // The next press off the widget is the scene's.
  t = Frame({{0, TouchPhase::Began, Vector2(300, 300)}});
  EXPECT_TRUE(t.IsClick && t.IsPressed);
  EXPECT_EQ(t.ClickPosition, Vector2(300, 300));
}

TEST_F(SceneTouchTest, ASceneDragGoesOnWhileAnotherFingerHoldsAWidgetAndMakesNoPinch) {
  Frame({{0, TouchPhase::Began, Vector2(960, 540)}});
  auto t = Frame({{1, TouchPhase::Began, Vector2(200, 200)}});
  EXPECT_TRUE(t.IsClick && t.IsPressed);
  t = Frame({{1, TouchPhase::Moved, Vector2(260, 180)}, {0, TouchPhase::Moved, Vector2(900, 500)}});
  EXPECT_FALSE(t.IsClick);
  EXPECT_TRUE(t.IsPressed);
  EXPECT_EQ(t.Position, Vector2(260, 180));
  EXPECT_EQ(t.ClickPosition, Vector2(200, 200));
  EXPECT_EQ(delta, 0);
  // The UI finger lifts first; the scene finger's press goes on, then its release is seen.
  t = Frame({{0, TouchPhase::Ended, Vector2(900, 500)}});
  EXPECT_TRUE(t.IsPressed && !t.IsClick);
  t = Frame({{1, TouchPhase::Ended, Vector2(260, 180)}});
  EXPECT_TRUE(t.IsRaise);
  EXPECT_FALSE(t.IsPressed);
}

TEST_F(SceneTouchTest, TwoSceneFingersPinchByTheChangeOfTheirDistanceAndHideThePress) {
  auto t = Frame({{0, TouchPhase::Began, Vector2(200, 200)}});
  EXPECT_TRUE(t.IsPressed);
  t = Frame({{1, TouchPhase::Began, Vector2(400, 200)}});
  EXPECT_TRUE(t.IsRaise);  // the pinch ends the one-finger press
  EXPECT_FALSE(t.IsPressed);
  EXPECT_EQ(delta, 0);     // no distance yet to compare with
  Frame({{0, TouchPhase::Moved, Vector2(150, 200)}, {1, TouchPhase::Moved, Vector2(450, 200)}});
  EXPECT_FLOAT_EQ(delta, 100);
  t = Frame({{0, TouchPhase::Moved, Vector2(175, 200)}, {1, TouchPhase::Moved, Vector2(425, 200)}});
  EXPECT_FLOAT_EQ(delta, -50);
  EXPECT_FALSE(t.IsPressed || t.IsRaise);
  // A finger on a widget never makes a pinch with a scene finger.
  Frame({{0, TouchPhase::Ended, Vector2(175, 200)}, {1, TouchPhase::Ended, Vector2(425, 200)}});
  Frame({});
  Frame({{2, TouchPhase::Began, Vector2(960, 540)}, {3, TouchPhase::Began, Vector2(200, 200)}});
  Frame({{2, TouchPhase::Moved, Vector2(1000, 540)}, {3, TouchPhase::Moved, Vector2(100, 200)}});
  EXPECT_EQ(delta, 0);
}

}  // namespace
