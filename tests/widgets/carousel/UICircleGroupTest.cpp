// The carousel over real widgets and a real Lua host: the ellipse layout with its distortion,
// scales, greys and depths, the slot step, timed turns, flicks and taps with their snap, the
// zero-time and zero-distance motions, and the events the scripts hear.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <string>
#include <vector>

#include "core/HostTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "toolkit/UIWidget.h"
#include "widgets/carousel/UICircleGroup.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr double kFrame = 1.0 / 30;

class UICircleGroupTest : public coretest::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    res.texts["ulua/lua/Main.bytes"] =
        "heard = {}\n"
        "EventListener = {}\n"
        "function EventListener.FireEvent(name, item) heard[#heard + 1] = item and (name .. ':' .. item) or name end\n"
        "function Main() end";
    StartHost();
  }
  // A group of `count` items, each a widget named "Item<i>"; item 0 carries a child widget two
  // depths above it. The first frame sets the group up.
  void Make(int count) {
    groupGo = GameObject::Create("Circle");
    for (int i = 0; i < count; ++i) {
      GameObject* item = GameObject::Create("Item" + std::to_string(i));
      item->transform()->SetParent(groupGo->transform(), false);
      items.push_back(item->AddComponent<toolkit::UIWidget>());
    }
    if (count > 0) {
      GameObject* badge = GameObject::Create("Badge");
      badge->transform()->SetParent(items[0]->transform(), false);
      badge_ = badge->AddComponent<toolkit::UIWidget>();
      badge_->set_depth(2);
    }
    group = groupGo->AddComponent<UICircleGroup>();
    player.Step(kFrame);
  }
  std::string Heard() { return Eval("return table.concat(heard, ' ')").ToString(); }
  void Forget() { Eval("heard = {}"); }
  // Steps until the group is idle (at most `seconds`).
  void RunToRest(double seconds = 10) {
    for (double t = 0; t < seconds && group->mfAngle != group->mfTargetAngle; t += kFrame) player.Step(kFrame);
  }

  GameObject* groupGo = nullptr;
  UICircleGroup* group = nullptr;
  std::vector<toolkit::UIWidget*> items;
  toolkit::UIWidget* badge_ = nullptr;
};

TEST_F(UICircleGroupTest, FiveItemsStandOnTheEllipseFrontLargestBrightestAndOnTop) {
  Make(5);
  EXPECT_EQ(group->mDetAngle, 72);
  EXPECT_EQ(Heard(), "OnCircleInitFinish");
  struct Expect {
    Vector3 pos;
    float scale, grey;
  };
  const Expect expect[] = {{{0, 100, 1}, 1.3f, 1},
                           {{411.4f, 80.9f, 0.809f}, 0.952f, 0.876f},
                           {{665.7f, 30.9f, 0.309f}, 0.827f, 0.551f},
                           {{-665.7f, 30.9f, 0.309f}, 0.827f, 0.551f},
                           {{-411.4f, 80.9f, 0.809f}, 0.952f, 0.876f}};
  for (int i = 0; i < 5; ++i) {
    const engine::Transform* t = items[static_cast<std::size_t>(i)]->transform();
    const Expect& e = expect[i];
    EXPECT_NEAR(t->localPosition().x, e.pos.x, 0.05) << i;
    EXPECT_NEAR(t->localPosition().y, e.pos.y, 0.05) << i;
    EXPECT_NEAR(t->localPosition().z, e.pos.z, 0.001) << i;
    EXPECT_NEAR(t->localScale().x, e.scale, 0.001) << i;
    EXPECT_NEAR(items[static_cast<std::size_t>(i)]->color().r, e.grey, 0.001) << i;
  }
  // Depths go farthest first; the two items of a pair stand equally far (up to rounding).
  auto pair = [&](int a, int b) {
    const int da = items[static_cast<std::size_t>(a)]->depth(), db = items[static_cast<std::size_t>(b)]->depth();
    return std::make_pair(std::min(da, db), std::max(da, db));
  };
  EXPECT_EQ(pair(2, 3), std::make_pair(25, 45));
  EXPECT_EQ(pair(1, 4), std::make_pair(65, 85));
  EXPECT_EQ(items[0]->depth(), 105);
  EXPECT_EQ(group->mSelectItemGo.get(), items[0]->gameObject());
  // The front item's child keeps its offset and takes the item's grey.
  EXPECT_EQ(badge_->depth(), 107);
  EXPECT_NEAR(badge_->color().g, 1, 1e-6);
  // Idle: nothing lays out again, nothing fires.
  items[1]->transform()->set_localPosition(Vector3(1, 2, 3));
  player.Step(kFrame);
  EXPECT_EQ(items[1]->transform()->localPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(Heard(), "OnCircleInitFinish");
}

TEST_F(UICircleGroupTest, SevenItemsStepByWholeDegreesAndAnEmptyGroupStillSaysItIsReady) {
  Make(7);
  EXPECT_EQ(group->mDetAngle, 51);
  EXPECT_NEAR(items[1]->transform()->localPosition().x, 700 * std::sin(25.5 * 3.14159265 / 180), 0.05);

  Forget();
  GameObject* empty = GameObject::Create("Empty");
  auto* none = empty->AddComponent<UICircleGroup>();
  player.Step(kFrame);
  EXPECT_EQ(Heard(), "OnCircleInitFinish");
  none->Turn(1, 0.3f);
  none->setSpeed(100, -10);
  player.Step(kFrame);
  EXPECT_EQ(none->mfAngle, 0);
  EXPECT_FALSE(std::isnan(none->mfTargetAngle));
}

TEST_F(UICircleGroupTest, ATimedTurnFromLuaStopsOnItsSlotAndNamesTheItemThatCameToTheFront) {
  Make(5);
  Forget();
  Eval("local g = GameObject.Find('Circle'):GetComponent('UICircleGroup') g:Turn(1, 0.3)");
  EXPECT_EQ(group->mfTargetAngle, 72);
  EXPECT_FLOAT_EQ(group->mfCurrentSpeed, 480);
  EXPECT_FLOAT_EQ(group->mfAcceleration, -1600);
  RunToRest();
  EXPECT_EQ(group->mfAngle, 72);
  EXPECT_EQ(Heard(), "OnCircleActionFinish:Item4");
  EXPECT_TRUE(True("GameObject.Find('Circle'):GetComponent('UICircleGroup').mfAngle == 72"));
}

TEST_F(UICircleGroupTest, AZeroTimeTurnArrivesAtOnceAndAFlickWithNowhereToGoStandsStill) {
  Make(5);
  Forget();
  group->Turn(1, 0);
  EXPECT_EQ(group->mfAngle, 72);
  EXPECT_EQ(group->mfTargetAngle, 72);
  EXPECT_EQ(Heard(), "OnCircleActionFinish:Item4");
  EXPECT_NEAR(items[4]->transform()->localPosition().x, 0, 1e-3) << "laid out at the target";
  player.Step(kFrame);
  EXPECT_EQ(Heard(), "OnCircleActionFinish:Item4") << "one report";

  // From 72 a flick of 10°/s against −1000°/s² would stop 0.05° on: on its own slot.
  Forget();
  group->setSpeed(10, -1000);
  EXPECT_EQ(group->mfTargetAngle, 72);
  EXPECT_EQ(group->mfCurrentSpeed, 0);
  EXPECT_EQ(group->mfAcceleration, 0);
  player.Step(kFrame);
  EXPECT_EQ(group->mfAngle, 72);
  EXPECT_EQ(Heard(), "");
}

TEST_F(UICircleGroupTest, AFlickRunsOnComesBackAndSnapsOntoTheSlotItsStoppingDistanceNames) {
  Make(5);
  group->mfAngle = group->mfTargetAngle = 47;
  Forget();
  group->OnPressForeground(groupGo, true);
  group->OnDragForeground(items[2]->gameObject(), Vector2(15, 4));
  EXPECT_EQ(group->mfAngle, 50);
  EXPECT_EQ(group->mLastDragSpeed, 30);
  group->OnDragFinished(groupGo);
  EXPECT_EQ(group->mfTargetAngle, 288) << "the drag's end alone: a slow run on, 300° to stop";
  group->OnPressForeground(groupGo, false);
  // Release speed 30 and −22.5: a stopping distance of 20 truncates to slot 0, so the
  // deceleration is recomputed for the way back from 50.
  EXPECT_EQ(group->mfCurrentSpeed, 30);
  EXPECT_EQ(group->mfTargetAngle, 0);
  EXPECT_FLOAT_EQ(group->mfAcceleration, -9);
  float farthest = group->mfAngle;
  for (double t = 0; t < 15 && group->mfAngle != group->mfTargetAngle; t += kFrame) {
    player.Step(kFrame);
    farthest = std::max(farthest, group->mfAngle);
  }
  EXPECT_NEAR(farthest, 100, 1.5);
  EXPECT_EQ(group->mfAngle, 0);
  EXPECT_EQ(Heard(), "OnCirclePressStart OnCircleActionFinish:Item0");
}

TEST_F(UICircleGroupTest, TheReleaseDecidesWhicheverOfReleaseAndDragEndComesFirst) {
  // A flick of 40 from slot 0 stands at 8° with speed 80: the release's deceleration of 60 would
  // stop it 53.3° on, short of slot 1, so it runs on and comes back to slot 0. The event camera
  // may tell the release before the drag's end; either way the release's motion stands.
  Make(5);
  for (bool releaseFirst : {false, true}) {
    group->mfAngle = group->mfTargetAngle = 0;
    group->OnPressForeground(groupGo, true);
    group->OnDragForeground(groupGo, Vector2(40, 0));
    if (releaseFirst) group->OnPressForeground(groupGo, false);
    group->OnDragFinished(groupGo);
    if (!releaseFirst) group->OnPressForeground(groupGo, false);
    EXPECT_EQ(group->mfCurrentSpeed, 80) << releaseFirst;
    EXPECT_EQ(group->mfTargetAngle, 0) << releaseFirst;
    EXPECT_FLOAT_EQ(group->mfAcceleration, -400) << releaseFirst;
    RunToRest(3);
    EXPECT_EQ(group->mfAngle, 0) << releaseFirst;
  }
}

TEST_F(UICircleGroupTest, ATapStopsAMovingRingAndTurnsItToTheNearestSlot) {
  Make(5);
  group->setSpeed(200, -10);
  for (int i = 0; i < 3; ++i) player.Step(kFrame);
  const float moving = group->mfAngle;
  ASSERT_GT(moving, 10);
  ASSERT_LT(moving, 36);
  Forget();
  group->OnPressForeground(groupGo, true);
  EXPECT_EQ(group->mfTargetAngle, moving);
  group->OnPressForeground(groupGo, false);
  EXPECT_EQ(group->mfTargetAngle, 0) << "less than half a slot on: back to the slot behind";
  RunToRest(0.5);
  EXPECT_EQ(group->mfAngle, 0);
  EXPECT_EQ(Heard(), "OnCircleActionFinish:Item0");

  // On a slot a tap does nothing; within 0.001° of one a turn counts from it.
  Forget();
  group->OnPressForeground(groupGo, true);
  group->OnPressForeground(groupGo, false);
  EXPECT_EQ(group->mfTargetAngle, group->mfAngle);
  group->mfAngle = group->mfTargetAngle = 72.0005f;
  group->Turn(-1, 0.3f);
  EXPECT_EQ(group->mfTargetAngle, 0);
}

TEST(UICircleGroupAngles, NormalAngelBringsAnglesIntoZeroTo360BothEndsIncluded) {
  struct Case {
    float in, out;
  };
  for (const Case& c : {Case{-30, 330}, Case{725, 5}, Case{-360, 360}, Case{360, 360}, Case{0, 0}, Case{180, 180}})
    EXPECT_FLOAT_EQ(UICircleGroup::normalAngel(c.in), c.out) << c.in;
}

}  // namespace
