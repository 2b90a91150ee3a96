// The listener's click guard and guide calls, and the event camera's long press, on injected
// touches over 1/30 s frames.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ToolkitTestUtil.h"
#include "toolkit/ToolkitPorts.h"
#include "toolkit/UIEventListener.h"

using namespace engine;
using namespace toolkit;

namespace {

constexpr double kFrame = 1.0 / 30;

// Everything the listener, the guide, the error sink and the camera's global listener hear, in order.
struct Log : IListenerGuide, IHandlerErrors {
  std::vector<std::string> lines;
  void OnClick(GameObject* go) override { lines.push_back("guide click " + go->name()); }
  void OnDragOver(GameObject* go) override { lines.push_back("guide over " + go->name()); }
  void Report(const std::string& message) override { lines.push_back("error " + message); }
  int Count(const std::string& line) const {
    int n = 0;
    for (const auto& l : lines) n += l == line;
    return n;
  }
};

class InputAdditionsTest : public toolkit_test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    ToolkitPorts::SetListenerGuide(&log);
    ToolkitPorts::SetHandlerErrors(&log);
    button = AddWidget("Button", rootGo, Vector3(0, 0, 0), 100, 60, 1, true);
    listener = UIEventListener::Get(button->gameObject());
  }
  void TearDown() override {
    ToolkitPorts::SetListenerGuide(nullptr);
    ToolkitPorts::SetHandlerErrors(nullptr);
  }
  void Frame(int n = 1) { Step(n, kFrame); }
  void Finger(TouchPhase phase, float x = 0, float y = 0) {
    engine.inputFeed().Touch(0, phase, Pixel(x, y).x, Pixel(x, y).y);
    Frame();
  }
  // A press and its release one frame later: the click comes at the release.
  void Tap() {
    Finger(TouchPhase::Began);
    Finger(TouchPhase::Ended);
  }

  Log log;
  UIWidget* button = nullptr;
  UIEventListener* listener = nullptr;
};

TEST_F(InputAdditionsTest, TheClickGuardDropsASecondTapWithinAThirdOfASecond) {
  listener->onClick += [this](GameObject* go) { log.lines.push_back("click " + go->name()); };
  Tap();  // clicks at 0 s
  EXPECT_FALSE(button->bCanClick);
  Frame(4);
  Tap();  // 6 frames later: 0.2 s
  Frame(4);
  Tap();  // 12 frames after the first: 0.4 s
  EXPECT_EQ(log.lines, (std::vector<std::string>{"click Button", "guide click Button", "click Button",
                                                 "guide click Button"}));
  EXPECT_EQ(listener->clickCount(), 2);
}

TEST_F(InputAdditionsTest, AThrowingDelegateIsLoggedAndNeitherTellsTheGuideNorClosesTheGuard) {
  listener->onClick += [](GameObject*) { throw std::runtime_error("boom"); };
  Tap();
  EXPECT_TRUE(button->bCanClick);
  Tap();  // at once: the guard stayed open
  ASSERT_EQ(log.lines.size(), 2u);
  for (const std::string& line : log.lines) EXPECT_NE(line.find("boom"), std::string::npos) << line;
  EXPECT_EQ(log.Count("guide click Button"), 0);

  // A guide whose script fails is reported the same way, and the guard stays open.
  listener->onClick.Clear();
  struct FailingGuide : IListenerGuide {
    void OnClick(GameObject*) override { throw std::runtime_error("guide failed"); }
  } failing;
  ToolkitPorts::SetListenerGuide(&failing);
  listener->onClick += [](GameObject*) {};
  Tap();
  EXPECT_NE(log.lines.back().find("guide failed"), std::string::npos);
  EXPECT_TRUE(button->bCanClick);
}

TEST_F(InputAdditionsTest, GuardTimesAndColliders) {
  int clicks = 0;
  listener->onClick += [&](GameObject*) { ++clicks; };
  struct Case {
    float seconds;
    bool open;
  };
  for (const Case c : {Case{0.3f, false}, Case{0, true}, Case{-1, true}, Case{2, false}}) {
    button->setDisableTime(c.seconds);
    EXPECT_EQ(button->bCanClick, c.open) << c.seconds;
  }
  // Closed for 2 s of game time: it opens in the frame the time runs out.
  Frame(59);
  EXPECT_FALSE(button->bCanClick);
  Frame(2);
  EXPECT_TRUE(button->bCanClick);
  EXPECT_LE(button->fDelayTime, 0);

  // No click reaches the delegates while the collider is off.
  button->gameObject()->GetComponent<BoxCollider>()->set_enabled(false);
  listener->OnClick();
  EXPECT_EQ(clicks, 0);
  button->gameObject()->GetComponent<BoxCollider>()->set_enabled(true);
  listener->OnClick();
  EXPECT_EQ(clicks, 1);
}

TEST_F(InputAdditionsTest, AHeldPressIsALongPressOnceAndNoClick) {
  listener->onClick += [this](GameObject*) { log.lines.push_back("click"); };
  listener->onLongPress += [this](GameObject* go, bool on) { log.lines.push_back(std::string("long ") + (on ? "on " : "off ") + go->name()); };
  std::vector<std::string> global;
  UIEventCamera::set_onLongPress([&](GameObject* go, bool on) { global.push_back((on ? "on " : "off ") + go->name()); });
  eventCamera->tooltipDelay = 1;
  Finger(TouchPhase::Began);
  Frame(29);  // 29 frames held: not yet past the delay
  EXPECT_TRUE(log.lines.empty());
  Frame(10);  // past 1 s: once, however long it is held
  EXPECT_EQ(log.lines, (std::vector<std::string>{"long on Button"}));
  Finger(TouchPhase::Ended);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"long on Button", "long off Button"}));
  EXPECT_EQ(global, (std::vector<std::string>{"on Button", "off Button"}));

  // A quick tap clicks; its release still ends the press with a false.
  log.lines.clear();
  Frame(10);
  Tap();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"long off Button", "click", "guide click Button"}));
  UIEventCamera::set_onLongPress({});
}

TEST_F(InputAdditionsTest, EveryDragOverTellsTheGuideAfterTheDelegates) {
  UIWidget* target = AddWidget("Target", rootGo, Vector3(300, 0, 0), 100, 100, 1, true);
  UIWidget* bare = AddWidget("Bare", rootGo, Vector3(-300, 0, 0), 100, 100, 1, true);
  UIEventListener::Get(target->gameObject())->onDragOver += [this](GameObject* go, GameObject* dragged) {
    log.lines.push_back("over " + go->name() + " by " + dragged->name());
  };
  UIEventListener::Get(bare->gameObject());  // a listener without a drag-over delegate
  Finger(TouchPhase::Began);
  for (int x : {60, 300, 0, -300}) Finger(TouchPhase::Moved, static_cast<float>(x));
  Finger(TouchPhase::Ended, -300);
  EXPECT_EQ(log.Count("over Target by Button"), 1);
  EXPECT_EQ(log.Count("guide over Target"), 1);
  EXPECT_EQ(log.Count("guide over Bare"), 1);
  const auto over = std::find(log.lines.begin(), log.lines.end(), "over Target by Button");
  EXPECT_EQ(*(over + 1), "guide over Target");
}

}  // namespace
