/*
 * Runs the device readings and the on-screen overlay components against an engine built in the
 * test, with time that moves only as the test sets it. Clock, network and battery values come from
 * the EngineConfig that At fills. The overlay tests add a component to an object, advance frames
 * with Player::Step, and then look at its fields, at the objects it affects, or at the GUI
 * commands found through Drawn.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/CorePorts.h"
#include "core/DevOverlays.h"
#include "core/DeviceMsg.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/gui/GuiRecord.h"
#include "engine/render/ParticleSystem.h"

namespace {

engine::EngineConfig At(std::int64_t ms, engine::NetworkReachability net) {
  engine::EngineConfig cfg;
  cfg.virtualClockStartMs = ms;
  cfg.profile.internetReachability = net;
  cfg.profile.batteryStatus = engine::BatteryStatus::Charging;
  return cfg;
}

// Returns the first recorded command whose text starts with the prefix, or null when there is
// none. The pointer leads into the engine's own list, so look it up again after a Step instead of
// keeping it.
const engine::GuiCommand* Drawn(engine::Engine& e, const std::string& prefix) {
  for (const engine::GuiCommand& c : e.gui().commands())
    if (c.text.starts_with(prefix)) return &c;
  return nullptr;
}

TEST(DeviceAndOverlaysTest, ClockNetworkAndBatteryAsTheScriptsReadThem) {
  struct Case {
    engine::NetworkReachability net;
    int type;
    bool wifi, internet;
  } cases[] = {
      {engine::NetworkReachability::NotReachable, 0, false, false},
      {engine::NetworkReachability::ReachableViaCarrierDataNetwork, 1, false, true},
      {engine::NetworkReachability::ReachableViaLocalAreaNetwork, 2, true, true},
  };
  for (const Case& c : cases) {
    engine::Engine engine(At((7 * 60 + 3) * 60 * 1000LL, c.net));  // 1970-01-01 07:03 UTC
    std::shared_ptr<DeviceMsg> msg = DeviceMsg::GetInstance();
    EXPECT_EQ(msg, DeviceMsg::GetInstance());
    EXPECT_EQ(msg->GetCurretTime(), "07:03");
    EXPECT_EQ(msg->GetNetType(), c.type);
    EXPECT_EQ(msg->IsWifiConnect(), c.wifi);
    EXPECT_EQ(msg->HasInternetConnect(), c.internet);
    EXPECT_EQ(msg->GetBatteryState(), 1);
  }
}

class DeviceAndOverlaysTestOverlays : public ::testing::Test {
 protected:
  // The player is built from the engine, so the engine must be declared first; it is then also
  // destroyed last.
  engine::Engine engine;
  engine::Player player{engine};
};

TEST_F(DeviceAndOverlaysTestOverlays, FrameLogGivesTheSharesOfFastFramesWhenItsWindowCloses) {
  engine::GameObject::Create("overlay")->AddComponent<FrameLog>();
  auto* log = engine::GameObject::Find("overlay")->GetComponent<FrameLog>();
  // One cycle lasts 0.18 s, so 16 cycles make 2.88 s and the 17th passes 3 s at 3.06 s. Two of the
  // four frames are shorter than 1/25 s (0.04), giving 0.5, and three are shorter than 1/18 s
  // (about 0.056), giving 0.75.
  const double cycle[] = {0.03, 0.03, 0.05, 0.07};
  int cycles = 0;
  // The limit of 40 cycles ends the loop even if the window never closes.
  while (log->persent25 == 0 && cycles < 40) {
    for (double dt : cycle) player.Step(dt);
    ++cycles;
  }
  EXPECT_EQ(cycles, 17) << "the window closes once more than 3 s have passed";
  EXPECT_FLOAT_EQ(log->persent25, 0.5f);
  EXPECT_FLOAT_EQ(log->persent18, 0.75f);
  // One more frame makes sure the drawn texts show the shares of the closed window.
  player.Step(0.03);
  ASSERT_NE(Drawn(engine, "25帧百分比："), nullptr);
  EXPECT_EQ(Drawn(engine, "25帧百分比：")->text, "25帧百分比：50%");
  EXPECT_EQ(Drawn(engine, "18帧百分比：")->text, "18帧百分比：75%");
  EXPECT_EQ(Drawn(engine, "18帧百分比：")->rect.y, 200);
}

TEST_F(DeviceAndOverlaysTestOverlays, DebugLogColoursTheFrameRateAndSkipsDestroyedParticleSystems) {
  engine::GameObject* fx = engine::GameObject::Create("fx");
  fx->AddComponent<engine::ParticleSystem>();
  auto* log = engine::GameObject::Create("overlay")->AddComponent<DebugLog>();
  log->CollectParticleSystems();
  EXPECT_EQ(log->pslist.size(), 1u);
  // The list was filled before this, so it still has an entry for the destroyed system when the
  // overlay draws its counts.
  engine::Object::DestroyImmediate(fx);

  // One frame rate for each colour: red at 10, yellow at 20 and white at 30 frames per second.
  struct Case {
    double frameTime;
    engine::Color color;
  } cases[] = {{1.0 / 10, {1, 0, 0, 1}}, {1.0 / 20, {1, 0.92f, 0.016f, 1}}, {1.0 / 30, {1, 1, 1, 1}}};
  for (const Case& c : cases) {
    // Over two seconds at that rate, so the last one-second window lies wholly inside it.
    for (int i = 0; i < 2.5 / c.frameTime; ++i) player.Step(c.frameTime);
    const engine::GuiCommand* fps = Drawn(engine, "FPS : ");
    ASSERT_NE(fps, nullptr);
    EXPECT_NEAR(log->fps, 1 / c.frameTime, 1.0);
    EXPECT_EQ(fps->style.textColor, c.color) << fps->text;
    EXPECT_EQ(fps->rect.x, engine::Screen::width() / 2.0f);
    EXPECT_EQ(fps->rect.width, 200);
    EXPECT_EQ(fps->rect.height, 40);
  }
  ASSERT_NE(Drawn(engine, "ScenePS : "), nullptr);
  EXPECT_EQ(Drawn(engine, "ScenePS : ")->text, "ScenePS : (0)0") << "a destroyed system counts as not active";
  EXPECT_EQ(Drawn(engine, "Send : ")->text, "Send : (0)0");
  EXPECT_EQ(Drawn(engine, "Revc : ")->rect.y, 60);
}

TEST_F(DeviceAndOverlaysTestOverlays, AwakeHideHidesWhatIsActiveAndShowsOnlyThatAgain) {
  engine::GameObject* shown = engine::GameObject::Create("banner");
  engine::GameObject* hidden = engine::GameObject::Create("door");
  hidden->SetActive(false);
  engine::GameObject* host = engine::GameObject::Create("hider");
  auto* hide = host->AddComponent<AwakeHideComponent>();
  // "door" is inactive already and "missing" names no object, so neither may be switched on when
  // the component goes away.
  hide->needHideObStr = {"banner", "door", "missing"};
  player.Step(1.0 / 30);
  EXPECT_FALSE(shown->activeSelf());
  EXPECT_FALSE(hidden->activeSelf());
  // Destroying the component's object is what brings the hidden objects back.
  engine::Object::DestroyImmediate(host);
  EXPECT_TRUE(shown->activeSelf());
  EXPECT_FALSE(hidden->activeSelf()) << "an object that was inactive stays so";
}

TEST_F(DeviceAndOverlaysTestOverlays, AutoDestroyRemovesItsObjectWhenItsPredicateHolds) {
  engine::GameObject* plain = engine::GameObject::Create("plain");
  plain->AddComponent<AutoDestroyObject>();
  engine::GameObject* waiting = engine::GameObject::Create("waiting");
  bool ready = false;
  // The predicate reads the local flag by reference, so the test can switch it between frames;
  // "plain" has no predicate and goes unconditionally.
  waiting->AddComponent<AutoDestroyObject>()->m_match = [&ready](AutoDestroyObject&) { return ready; };
  player.Step(1.0 / 30);
  // A second frame leaves room for a removal that takes effect only after the frame that asked for
  // it.
  player.Step(1.0 / 30);
  EXPECT_EQ(engine::GameObject::Find("plain"), nullptr);
  EXPECT_NE(engine::GameObject::Find("waiting"), nullptr);
  ready = true;
  player.Step(1.0 / 30);
  player.Step(1.0 / 30);
  EXPECT_EQ(engine::GameObject::Find("waiting"), nullptr);
}

}  // namespace
