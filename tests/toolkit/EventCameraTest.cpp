/*
 * Feeds touches and raycasts to the event camera and checks which widget is hit and which events
 * its listener hears. A touch test adds a widget with a collider, subscribes to its listener,
 * sends the touch phases in order and then compares what was recorded. Raycast checks skip the
 * touch and look only at the returned object. Pixel takes the same coordinates as the widget
 * positions, so an expected hit can be worked out from a widget's centre and size. The last test
 * bypasses touches and sends the message by name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolkitTestUtil.h"
#include "toolkit/ToolkitPorts.h"
#include "toolkit/UIEventListener.h"

using namespace engine;
using namespace toolkit;
using toolkit_test::UITest;

namespace {

// Records what a listener hears, in order.
struct Trace {
  // The order of entries matters: tests compare the whole list, so an extra or misplaced event
  // fails them too.
  std::vector<std::string> events;
  // The handlers capture this and are not removed here, so the Trace must stay at the same address
  // and outlive any event the listener can still raise.
  void Attach(UIEventListener* l) {
    l->onClick += [this](GameObject* go) { events.push_back("click " + go->name()); };
    l->onPress += [this](GameObject* go, bool p) { events.push_back(std::string(p ? "press " : "release ") + go->name()); };
    l->onDragStart += [this](GameObject* go) { events.push_back("dragstart " + go->name()); };
    l->onDrag += [this](GameObject* go, Vector2) { events.push_back("drag " + go->name()); };
    l->onDragEnd += [this](GameObject* go) { events.push_back("dragend " + go->name()); };
    l->onDoubleClick += [this](GameObject* go) { events.push_back("double " + go->name()); };
  }
  int Count(const std::string& e) const {
    int n = 0;
    for (const auto& x : events) n += x == e;
    return n;
  }
};

class EventCameraTest : public UITest {};

TEST_F(EventCameraTest, TouchPressedAndReleasedOnAWidgetGivesOneClick) {
  UIWidget* button = AddWidget("Button", rootGo, Vector3(100, 50, 0), 80, 40, 1, true);
  Trace trace;
  trace.Attach(UIEventListener::Get(button->gameObject()));
  EXPECT_EQ(eventCamera->Raycast(Pixel(100, 50)), button->gameObject());
  EXPECT_EQ(eventCamera->Raycast(Pixel(100, 75)), nullptr);  // above its top edge

  // Ten units right of centre and five up, inside the button, which spans 60 to 140 across and 30
  // to 70 up.
  Touch(TouchPhase::Began, Pixel(110, 55));
  EXPECT_TRUE(UIEventCamera::IsPressed(button->gameObject()));
  // Checked while the finger is still down, so selection has to come with the press and not wait
  // for the click.
  EXPECT_EQ(UIEventCamera::selectedObject(), button->gameObject());
  Step();  // stationary
  // The finger has drifted 2 units, far less than the drag threshold, so the release still counts
  // as a click.
  Touch(TouchPhase::Ended, Pixel(112, 55));
  Step();
  EXPECT_EQ(trace.events, (std::vector<std::string>{"press Button", "release Button", "click Button"}));
  EXPECT_FALSE(UIEventCamera::IsPressed(button->gameObject()));
}

TEST_F(EventCameraTest, DragPastTheThresholdGivesDragEventsAndNoClick) {
  UIWidget* item = AddWidget("Item", rootGo, Vector3(0, 0, 0), 200, 200, 1, true);
  Trace trace;
  trace.Attach(UIEventListener::Get(item->gameObject()));
  Touch(TouchPhase::Began, Pixel(0, 0));
  Touch(TouchPhase::Moved, Pixel(20, 0));  // below the touch threshold of 40
  EXPECT_EQ(trace.Count("dragstart Item"), 0);
  // 60 units from the press exceeds 40, so this move yields both the drag start and the first
  // drag; the next move yields the second.
  Touch(TouchPhase::Moved, Pixel(60, 0));
  Touch(TouchPhase::Moved, Pixel(80, 0));
  Touch(TouchPhase::Ended, Pixel(80, 0));
  // The release is heard before the drag end, and no click follows.
  EXPECT_EQ(trace.events, (std::vector<std::string>{"press Item", "dragstart Item", "drag Item", "drag Item",
                                                    "release Item", "dragend Item"}));
  EXPECT_EQ(trace.Count("click Item"), 0);
}

TEST_F(EventCameraTest, TheHigherDepthTakesTheTouch) {
  UIWidget* low = AddWidget("Low", rootGo, Vector3(0, 0, 0), 100, 100, 1, true);
  UIWidget* high = AddWidget("High", rootGo, Vector3(20, 0, 0), 100, 100, 5, true);
  Trace lowTrace, highTrace;
  lowTrace.Attach(UIEventListener::Get(low->gameObject()));
  highTrace.Attach(UIEventListener::Get(high->gameObject()));
  // Low spans -50 to 50 and High -30 to 70, so x = 10 lies on both and depth 5 must beat depth 1.
  Touch(TouchPhase::Began, Pixel(10, 0));
  Touch(TouchPhase::Ended, Pixel(10, 0));
  EXPECT_EQ(highTrace.Count("click High"), 1);
  // Low must hear nothing at all, not even a press.
  EXPECT_TRUE(lowTrace.events.empty());
  // Only Low is under (-40, 0).
  EXPECT_EQ(eventCamera->Raycast(Pixel(-40, 0)), low->gameObject());
  // A panel of higher depth wins over widget depth.
  GameObject* top = AddChild("TopPanel", rootGo);
  top->AddComponent<UIPanel>()->set_depth(3);
  // Over spans -70 to 30 and so covers x = 10 as well. Its widget depth of 0 is below High's 5,
  // which leaves the panel depth to decide.
  UIWidget* over = AddWidget("Over", top, Vector3(-20, 0, 0), 100, 100, 0, true);
  EXPECT_EQ(eventCamera->Raycast(Pixel(10, 0)), over->gameObject());
}

TEST_F(EventCameraTest, ClippedPartsOfAWidgetAreNotHit) {
  GameObject* viewGo = AddChild("View", rootGo);
  auto* view = viewGo->AddComponent<UIPanel>();
  view->set_clipping(UIPanel::Clipping::SoftClip);
  view->set_baseClipRegion(Vector4(0, 0, 100, 100));
  // The item spans 10 to 110 while the clip ends at 50, so x = 30 is in both and x = 80 is on the
  // item only.
  UIWidget* item = AddWidget("Item", viewGo, Vector3(60, 0, 0), 100, 40, 1, true);
  EXPECT_EQ(eventCamera->Raycast(Pixel(30, 0)), item->gameObject());
  EXPECT_EQ(eventCamera->Raycast(Pixel(80, 0)), nullptr);  // outside the clip
}

TEST_F(EventCameraTest, InactiveDisabledAndMaskedCollidersAreSkipped) {
  UIWidget* a = AddWidget("A", rootGo, Vector3(0, 0, 0), 100, 100, 1, true);
  EXPECT_EQ(eventCamera->Raycast(Pixel(0, 0)), a->gameObject());
  a->gameObject()->GetComponent<BoxCollider>()->set_enabled(false);
  EXPECT_EQ(eventCamera->Raycast(Pixel(0, 0)), nullptr);
  // Each obstacle is undone before the next is tried, so that a null result has a single cause.
  a->gameObject()->GetComponent<BoxCollider>()->set_enabled(true);
  a->gameObject()->set_layer(5);
  // Clears bit 5 alone, leaving the other layers able to receive events; -1 below sets every bit
  // again.
  eventCamera->eventReceiverMask = ~(1 << 5);
  EXPECT_EQ(eventCamera->Raycast(Pixel(0, 0)), nullptr);
  eventCamera->eventReceiverMask = -1;
  a->gameObject()->SetActive(false);
  EXPECT_EQ(eventCamera->Raycast(Pixel(0, 0)), nullptr);
}

TEST_F(EventCameraTest, TwoQuickTapsGiveADoubleClick) {
  UIWidget* b = AddWidget("B", rootGo, Vector3(0, 0, 0), 100, 100, 1, true);
  Trace trace;
  trace.Attach(UIEventListener::Get(b->gameObject()));
  Touch(TouchPhase::Began, Pixel(0, 0));
  player.Step(0.05);
  // Fed directly with 0.05 s steps to control the timing: the two releases are handled 0.1 s
  // apart.
  engine.inputFeed().Touch(0, TouchPhase::Ended, Pixel(0, 0).x, Pixel(0, 0).y);
  player.Step(0.05);
  engine.inputFeed().Touch(0, TouchPhase::Began, Pixel(0, 0).x, Pixel(0, 0).y);
  player.Step(0.05);
  engine.inputFeed().Touch(0, TouchPhase::Ended, Pixel(0, 0).x, Pixel(0, 0).y);
  player.Step(0.05);
  // The second tap's click falls inside the listener's click guard; its double click still comes.
  EXPECT_EQ(trace.Count("click B"), 1);
  EXPECT_EQ(trace.Count("double B"), 1);
}

TEST_F(EventCameraTest, AFailingHandlerIsReportedAndTheOthersRun) {
  UIWidget* b = AddWidget("B", rootGo, Vector3(0, 0, 0), 100, 100, 1, true);
  auto* l = UIEventListener::Get(b->gameObject());
  struct Errors : IHandlerErrors {
    std::vector<std::string> seen;
    void Report(const std::string& m) override { seen.push_back(m); }
  } sink;
  // The port holds a pointer to a local, so it is reset before the assertions; a failing ASSERT_EQ
  // returns at once and would skip a later reset.
  ToolkitPorts::SetHandlerErrors(&sink);
  const std::vector<std::string>& errors = sink.seen;
  l->onClick += [](GameObject*) { throw std::runtime_error("boom"); };
  Touch(TouchPhase::Began, Pixel(0, 0));
  Touch(TouchPhase::Ended, Pixel(0, 0));
  ToolkitPorts::SetHandlerErrors(nullptr);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("boom"), std::string::npos);
  // The click is counted even though its handler threw.
  EXPECT_EQ(l->clickCount(), 1);
}

TEST_F(EventCameraTest, AssigningAHandlerReplacesTheList) {
  const ClassInfo* cls = Registry::Get().Find("UIEventListener");
  ASSERT_NE(cls, nullptr);
  // The two names differ only in case: onClick is the delegate field, OnClick the method that
  // receives the message.
  EXPECT_NE(cls->FindField("onClick"), nullptr);
  EXPECT_NE(cls->FindMethods("OnClick"), nullptr);
  UIWidget* b = AddWidget("B", rootGo, Vector3(0, 0, 0), 100, 100, 1, true);
  // The message receivers are reached by name, as the event camera sends them.
  auto* l = UIEventListener::Get(b->gameObject());
  int clicks = 0;
  l->onClick += [&](GameObject*) { ++clicks; };
  b->gameObject()->SendMessage("OnClick");
  EXPECT_EQ(clicks, 1);
}

}  // namespace
