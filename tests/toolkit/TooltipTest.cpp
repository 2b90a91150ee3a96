// Tooltips: "OnTooltip"(true) once the mouse has rested on an object for the event camera's
// tooltip delay (or a touch was held still there, with long-press tooltips on), and (false) when
// the pointer leaves, presses or releases. Input comes through the input feed on 1/60 s frames.
#include <gtest/gtest.h>

#include <vector>

#include "toolkit/ToolkitTestUtil.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIEventListener.h"

using engine::GameObject;
using engine::TouchPhase;
using engine::Vector3;
using namespace toolkit;

namespace {

constexpr double kFrame = 1.0 / 60;

// A 200 × 100 button at the root's centre on a desktop (the mouse counts), its tooltips noted.
class TooltipTest : public toolkit_test::UITest {
 protected:
  void SetUp() override {
    engine.profile.platform = engine::RuntimePlatform::LinuxPlayer;
    UITest::SetUp();
    button = AddWidget("Button", rootGo, Vector3(0, 0, 0), 200, 100, 1, true)->gameObject();
    button->AddComponent<UIButton>();
    UIEventListener::Get(button)->onTooltip += [this](GameObject*, bool show) { shown.push_back(show); };
    MouseAt(600, 400);  // off the button
  }
  void Frame(int n = 1) { Step(n, kFrame); }
  void MouseAt(float x, float y) {
    engine.inputFeed().MousePos(Pixel(x, y).x, Pixel(x, y).y);
    Frame();
  }
  GameObject* button = nullptr;
  std::vector<bool> shown;
};

TEST_F(TooltipTest, TheMouseRestingOnAButtonShowsItsTooltipOnceAfterTheDelay) {
  struct Case {
    float delay;
    int frames;  // frames of rest until it shows
  };
  for (const Case c : {Case{1.0f, 60}, Case{0.5f, 30}}) {
    SCOPED_TRACE(c.delay);
    eventCamera->tooltipDelay = c.delay;
    shown.clear();
    MouseAt(0, 0);  // onto the button: the rest begins in this frame
    Frame(c.frames - 1);
    EXPECT_TRUE(shown.empty());
    Frame();
    EXPECT_EQ(shown, std::vector<bool>{true});
    Frame(90);  // resting on: once
    EXPECT_EQ(shown, std::vector<bool>{true});
    MouseAt(20, 10);  // moving on the button keeps it
    EXPECT_EQ(shown, std::vector<bool>{true});
    MouseAt(600, 400);  // leaving hides it
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));
    Frame(120);
    EXPECT_EQ(shown.size(), 2u);
  }
}

TEST_F(TooltipTest, MovingBeforeTheDelayRestartsTheRestAndAPressHidesTheTooltip) {
  MouseAt(0, 0);
  Frame(40);
  MouseAt(10, 0);  // still on the button, but no longer resting
  Frame(40);
  EXPECT_TRUE(shown.empty());
  Frame(20);  // 60 frames after the last move
  EXPECT_EQ(shown, std::vector<bool>{true});
  engine.inputFeed().Mouse(0, true);
  Frame();
  EXPECT_EQ(shown, (std::vector<bool>{true, false}));
  Frame(90);  // a held button shows none (long-press tooltips are off)
  engine.inputFeed().Mouse(0, false);
  Frame();
  EXPECT_EQ(shown, (std::vector<bool>{true, false}));
}

TEST_F(TooltipTest, AHeldTouchShowsATooltipOnlyWithLongPressTooltips) {
  for (bool longPress : {false, true}) {
    SCOPED_TRACE(longPress);
    eventCamera->longPressTooltip = longPress;
    shown.clear();
    engine.inputFeed().Touch(1, TouchPhase::Began, Pixel(0, 0).x, Pixel(0, 0).y);
    Frame(90);
    engine.inputFeed().Touch(1, TouchPhase::Ended, Pixel(0, 0).x, Pixel(0, 0).y);
    Frame(2);
    if (longPress) EXPECT_EQ(shown, (std::vector<bool>{true, false}));
    else EXPECT_TRUE(shown.empty());
  }
}

TEST_F(TooltipTest, AHeldTouchThatStartsADragHidesItsTooltip) {
  eventCamera->longPressTooltip = true;
  engine.inputFeed().Touch(1, TouchPhase::Began, Pixel(0, 0).x, Pixel(0, 0).y);
  Frame(70);
  EXPECT_EQ(shown, std::vector<bool>{true});
  engine.inputFeed().Touch(1, TouchPhase::Moved, Pixel(60, 0).x, Pixel(60, 0).y);
  Frame();
  EXPECT_EQ(shown, (std::vector<bool>{true, false}));
  engine.inputFeed().Touch(1, TouchPhase::Ended, Pixel(60, 0).x, Pixel(60, 0).y);
  Frame();
  MouseAt(600, 400);  // the desktop's mouse followed the finger; it goes off the button
  Frame(70);
  EXPECT_EQ(shown.size(), 2u);
}

}  // namespace
