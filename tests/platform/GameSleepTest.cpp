/*
 * Checks the idle dimming of the screen and the one-shot touch report that shares its frame
 * updates. OnUpdate adds frame time, Reset plays the part of input, and SetState that of pause and
 * resume; the tests call them in place of the main loop. GameSleep is a single instance behind the
 * start-up port, so the fixture tests drive it through sleep() and read its state from Instance().
 * Results show up as recorded Java brightness calls and Lua calls.
 */
#include <gtest/gtest.h>

#include "PlatformTestSupport.h"
#include "core/LogManager.h"
#include "engine/core/Engine.h"
#include "engine/java/JavaEnvironment.h"
#include "platform/GameSleep.h"
#include "startup/StartupPorts.h"
#include "ui/UiPorts.h"

namespace {

class GameSleepTest : public platformtest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    RecordLua({"SystemCallBackFunction.OnTouchScreen"});
  }
  // Idle frames of 1/30 s for `seconds`.
  void Idle(float seconds) {
    // Adding 0.5 rounds to the nearest frame count, so a product such as 0.2 * 30 that lands just
    // under 6 still runs 6 frames.
    for (int i = 0, n = static_cast<int>(seconds * 30 + 0.5f); i < n; ++i) sleep().OnUpdate(1.0f / 30);
  }
  IGameSleep& sleep() { return StartupPorts::Sleep(); }
  std::vector<std::string> Brightness() { return JavaCallsTo("changeScreenBrightness"); }
};

TEST_F(GameSleepTest, TwoIdleMinutesDimToSixtyOver255AndTheNextInputWakes) {
  ASSERT_EQ(&StartupPorts::Sleep(), &GameSleep::Instance()) << "the platform module serves the main loop's port";
  GameSleep& gs = GameSleep::Instance();
  EXPECT_EQ(gs.curScreenHeightness, -1);
  Idle(119);
  EXPECT_FALSE(gs.bSleeping);
  EXPECT_TRUE(Brightness().empty()) << "119 s without input does not dim";
  // Two large steps place the total on either side of the limit: 119 + 0.5 = 119.5 s stays awake,
  // 119.5 + 0.6 = 120.1 s dims.
  sleep().OnUpdate(0.5f);
  EXPECT_FALSE(gs.bSleeping) << "exactly 119.5 s";
  sleep().OnUpdate(0.6f);
  EXPECT_TRUE(gs.bSleeping) << "the frame passing 120 s dims";
  // The brightness is kept as a fraction of 255: 204 / 255 = 0.8. Dimming multiplies that by 60,
  // and 0.8 * 60 = 48 is what Java receives.
  EXPECT_FLOAT_EQ(gs.curScreenHeightness, 0.8f);
  EXPECT_EQ(Brightness(), std::vector<std::string>{"changeScreenBrightness(act,48f)"}) << "204 -> 48";
  Idle(30);
  EXPECT_EQ(Brightness().size(), 1u) << "asleep: no more dimming";

  sleep().Reset();
  EXPECT_FALSE(gs.bSleeping);
  EXPECT_EQ(gs.escapeTime, 0);
  EXPECT_EQ(Brightness().back(), "changeScreenBrightness(act,-1f)");
  Idle(119);
  EXPECT_FALSE(gs.bSleeping) << "counting starts again from 0";
  sleep().Reset();
  EXPECT_EQ(Brightness().size(), 2u) << "input while awake changes nothing";
  EXPECT_TRUE(LuaCalls().empty());
  EXPECT_EQ(engine::GetLogCounts().errors, 0);
}

TEST_F(GameSleepTest, AFailedBrightnessReadSkipsTheDimmingAndIsLogged) {
  Answer("com.jx9.SDK.getScreenBrightness", "bright");
  GameSleep& gs = GameSleep::Instance();
  // 121 s leaves about 30 frames after the limit is passed. Two errors in total, rather than two
  // per frame, show that a failed read restarts the wait instead of being retried on each later
  // frame.
  Idle(121);
  EXPECT_FALSE(gs.bSleeping);
  EXPECT_TRUE(Brightness().empty()) << "never dimmed to black";
  EXPECT_EQ(engine::GetLogCounts().errors, 2) << "the bridge's read error and the skipped dimming";
  Answer("com.jx9.SDK.getScreenBrightness", "100");
  Idle(121);
  EXPECT_TRUE(gs.bSleeping) << "the next idle period tries again";
}

TEST_F(GameSleepTest, AnArmedTouchReportsOnceAfterPointThreeSecondsOfIdleTime) {
  UiPorts::FullScreenTouch().setFullTouchState(true);
  GameSleep& gs = GameSleep::Instance();
  EXPECT_TRUE(gs.bFullTrigger);
  Idle(0.2f);
  sleep().Reset();
  EXPECT_TRUE(LuaCalls().empty()) << "a touch within 0.3 s of idle time does not report";
  EXPECT_TRUE(gs.bFullTrigger);
  // The touch's idle time survives the Reset above: 0.2 + 0.2 = 0.4 s passes the 0.3 s limit, so
  // this second touch reports and disarms.
  Idle(0.2f);
  sleep().Reset();
  EXPECT_EQ(LuaCalls(), std::vector<std::string>{"SystemCallBackFunction.OnTouchScreen()"});
  EXPECT_FALSE(gs.bFullTrigger);
  Idle(1);
  sleep().Reset();
  EXPECT_EQ(LuaCalls().size(), 1u) << "once";

  // Arming again while armed keeps the time counted; disarming and arming starts it anew.
  UiPorts::FullScreenTouch().setFullTouchState(true);
  Idle(0.2f);
  UiPorts::FullScreenTouch().setFullTouchState(true);
  EXPECT_NEAR(gs.escapeGuideTime, 0.2f, 1e-4);
  UiPorts::FullScreenTouch().setFullTouchState(false);
  UiPorts::FullScreenTouch().setFullTouchState(true);
  EXPECT_EQ(gs.escapeGuideTime, 0);
}

TEST_F(GameSleepTest, PausingWithAReportArmedReportsItAndRestoresTheBrightness) {
  UiPorts::FullScreenTouch().setFullTouchState(true);
  // With no Reset in between, 121 s both dims the screen and passes the 0.3 s limit, so the pause
  // has a report to send and a brightness to restore.
  Idle(121);
  ASSERT_TRUE(GameSleep::Instance().bSleeping);
  sleep().SetState(true);
  EXPECT_EQ(LuaCalls(), std::vector<std::string>{"SystemCallBackFunction.OnTouchScreen()"});
  EXPECT_FALSE(GameSleep::Instance().bFullTrigger);
  EXPECT_FALSE(GameSleep::Instance().bSleeping);
  EXPECT_EQ(Brightness(), (std::vector<std::string>{"changeScreenBrightness(act,48f)", "changeScreenBrightness(act,-1f)"}));
  sleep().SetState(false);
  EXPECT_EQ(LuaCalls().size(), 1u) << "resume without a report armed only wakes";
  // The resume sends a brightness call even though the screen is already awake, unlike Reset. That
  // gives three calls in all but one counted wake.
  EXPECT_EQ(Brightness().size(), 3u);
  EXPECT_EQ(GameSleep::Instance().tally().dims, 1);
  EXPECT_EQ(GameSleep::Instance().tally().wakes, 1) << "only the wake from a dim counts";
  EXPECT_FLOAT_EQ(GameSleep::Instance().tally().dimmedTo, 48);
}

// Without a Java side the screen sleeps and wakes the same way, and nothing is asked of Java:
// a desktop run's pause and quit log no error.
TEST(GameSleepDesktopTest, TheScreenSleepsAndWakesWithoutJavaCallsOrErrors) {
  LogManager::ResetForTests();
  engine::EngineConfig cfg;
  cfg.profile = engine::DeviceProfile::Desktop();
  engine::Engine desktop(cfg);
  engine::ResetLogCounts();
  GameSleep& gs = GameSleep::Instance();
  gs.SetState(true);
  for (int i = 0; i < 121 * 30; ++i) gs.OnUpdate(1.0f / 30);
  EXPECT_TRUE(gs.bSleeping);
  gs.Reset();
  EXPECT_FALSE(gs.bSleeping);
  gs.SetState(false);
  EXPECT_EQ(gs.tally().dims, 1);
  EXPECT_EQ(gs.tally().wakes, 1);
  EXPECT_EQ(engine::GetLogCounts().errors, 0);
  // Find() may return null on a desktop run, so both no environment and an environment with no
  // calls are accepted.
  const engine::JavaEnvironment* java = engine::JavaEnvironment::Find();
  EXPECT_TRUE(!java || java->callCount() == 0);
  LogManager::ResetForTests();
}

}  // namespace
