/*
 * Flies icons from one point to another with a player stepped by hand and checks their place,
 * scale, start time and what is handed back on arrival. The fixture owns the engine and the
 * player, and the manager takes its line from SetPosition before an icon is added. AddEffect
 * queues an icon, each step moves those whose start has come, and an arrival lowers the count that
 * UITools keeps for that path.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "presentation/ItemFlyEffectManager.h"
#include "ui/UITools.h"

namespace {

using engine::GameObject;
using engine::Vector3;

class ItemFlyEffectManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    player.Step(0.1);
    fly = GameObject::Create("UIRoot")->AddComponent<ItemFlyEffectManager>();
    // The last argument is the scale at the end of a flight of one second: with 0.5 an icon's
    // scale after a seconds is 1 - 0.5 * a, so 0.75 half way.
    fly->SetPosition(Vector3(0, 0, 0), Vector3(10, 0, 0), 0.5f);
    UITools::Instance();
  }
  // The UITools instance outlives the fixture, so its counts would carry over into the next test
  // without this.
  void TearDown() override { UITools::ResetInstance(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) player.Step(0.05);
  }
  float Now() const { return engine::Time::time(); }
  GameObject* Icon(const char* name) { return GameObject::Create(name); }

  engine::Engine engine;
  engine::Player player{engine};
  ItemFlyEffectManager* fly = nullptr;
};

TEST_F(ItemFlyEffectManagerTest, IconsAddedTogetherStartPointThreeApartAndEachGivesBackItsOwnPath) {
  EXPECT_EQ(ItemFlyEffectManager::Instance.get(), fly);
  UITools& tools = *UITools::Instance();
  tools.AddResCount("icons/a.png");
  tools.AddResCount("icons/a.png");
  tools.AddResCount("icons/b.png");
  tools.AddResCount("icons/b.png");
  engine::Ref<GameObject> first(Icon("first")), second(Icon("second")), third(Icon("third"));
  // No step runs between the three calls, so they share this clock reading and the 0.3 gaps come
  // from the manager alone.
  const float t = Now();
  fly->AddEffect(first.get(), "Icons/A.png");
  fly->AddEffect(second.get(), "icons/a.png");
  fly->AddEffect(third.get(), "icons/b.png");
  ASSERT_EQ(fly->itemList.size(), 3u);
  EXPECT_FLOAT_EQ(fly->itemList[0].startTime, t);
  EXPECT_FLOAT_EQ(fly->itemList[1].startTime, t + 0.3f);
  EXPECT_FLOAT_EQ(fly->itemList[2].startTime, t + 0.6f);
  EXPECT_EQ(third->transform()->position(), Vector3(-10000, -10000, -10000));
  EXPECT_EQ(fly->iconPath, "icons/b.png");

  Frames(10);  // half a second: the first half way, the second started, the third parked
  // The checks use the measured time, so rounding in the ten summed steps does not matter.
  const float a = Now() - t;
  EXPECT_NEAR(first->transform()->position().x, 10 * a, 1e-3);
  EXPECT_NEAR(first->transform()->localScale().x, 1 - 0.5f * a, 1e-4);
  EXPECT_EQ(third->transform()->position(), Vector3(-10000, -10000, -10000));

  // Moved mid-flight: the rest of the flights follow the new line.
  fly->SetPosition(Vector3(0, 5, 0), Vector3(0, 5, 10), 1);
  Frames(1);
  EXPECT_NEAR(first->transform()->position().y, 5, 1e-5);
  EXPECT_NEAR(first->transform()->localScale().x, 1, 1e-5);

  while (first) Frames(1);
  EXPECT_EQ(tools.UIResCount["icons/a.png"], 1);
  while (second) Frames(1);
  // Indexing with [] would insert a zero entry, so count() is what shows that the key itself is
  // gone once it reaches 0.
  EXPECT_EQ(tools.UIResCount.count("icons/a.png"), 0u);  // the a icons gave back a twice
  EXPECT_EQ(tools.UIResCount["icons/b.png"], 2);
  while (third) Frames(1);
  EXPECT_EQ(tools.UIResCount["icons/b.png"], 1);  // and b once
  // The third icon starts at t + 0.6 and flies for 1 s, so it arrives at t + 1.6 and is noticed
  // within one 0.05 step.
  EXPECT_GE(Now(), t + 1.6f - 1e-4f);
  EXPECT_LT(Now(), t + 1.65f);
  EXPECT_TRUE(fly->itemList.empty());
  const ItemFlyEffectManager::Flights& record = ItemFlyEffectManager::Record.value();
  EXPECT_EQ(record.added, 3);
  EXPECT_EQ(record.arrived, 3);
  ASSERT_EQ(record.starts.size(), 3u);
  EXPECT_FLOAT_EQ(record.starts[0], t);
  EXPECT_FLOAT_EQ(record.lastArrival, Now());
}

TEST_F(ItemFlyEffectManagerTest, AnIconAddedASecondAfterTheLastStartsAtOnce) {
  fly->AddEffect(Icon("one"), "icons/a.png");
  Frames(20);
  const float t = Now();
  fly->AddEffect(Icon("two"), "icons/a.png");
  EXPECT_FLOAT_EQ(fly->itemList.back().startTime, t);
  // Read here and not written as a number, because the first icon has been flying for about its
  // whole second and may or may not have left the list.
  const std::size_t queued = fly->itemList.size();
  fly->AddEffect(nullptr, "icons/a.png");  // nothing to fly: refused
  EXPECT_EQ(fly->itemList.size(), queued);
}

}  // namespace
