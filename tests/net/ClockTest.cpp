// The heartbeat delay, the server clock and the silence watchdog, on an injected clock.
#include "NetTestSupport.h"

namespace {

using nettest::kTicksPerSecond;
using nettest::NetTest;

// Moves time by hand, so expected values follow from the offsets a test sets and not from how fast
// it runs.
class ClockTest : public NetTest {
 protected:
  // Sets an absolute offset from the fixture's start, so calls don't add up: At(0.2) then At(0.5)
  // leaves the clock at 0.5.
  void At(double seconds) { ticks = start + static_cast<std::int64_t>(seconds * kTicksPerSecond); }
  void CutHeartBeatAnswer() { nm->FeedReceived(MakeMessageFrame(4, std::vector<std::uint8_t>{1, 2})); }
  std::int64_t start = ticks.load();
};

// The answer is cut at 0.2 s but handled at 0.5 s; the wait in between must not count as network
// delay.
TEST_F(ClockTest, TheDelayCountsToTheCutNotToTheDispatch) {
  nm->SendHeartBeat();
  At(0.2);
  CutHeartBeatAnswer();
  At(0.5);
  nm->OnHeartBeat();
  EXPECT_NEAR(nm->NetDelay, 0.2, 1e-6);
}

// The setter takes milliseconds and the getter gives seconds. 1000 s plus half the 0.2 s delay
// plus the 0.3 s since the cut makes 1000.4.
TEST_F(ClockTest, TheServerClockStartsFromTheCutFrameAndRunsOn) {
  nm->NetDelay = 0.2f;
  CutHeartBeatAnswer();
  At(0.3);
  nm->set_SeverTime(1'000'000);
  EXPECT_NEAR(nm->SeverTime(), 1000.4, 1e-6);
  At(1.3);
  EXPECT_NEAR(nm->SeverTime(), 1001.4, 1e-6);
}

TEST_F(ClockTest, TheFrameSampleNeverStepsBackAndIsCappedAtOneSecond) {
  nm->set_CurState(SocketState::Connected);
  CutHeartBeatAnswer();
  nm->set_SeverTime(500'000);
  Frame(0.1);
  EXPECT_NEAR(nm->ServerDeltaTime, 0.1, 1e-5);
  // A clock set backwards counts from the new value.
  nm->set_SeverTime(400'000);
  Frame(0.1);
  EXPECT_GE(nm->ServerDeltaTime, 0.0f);
  EXPECT_NEAR(nm->ServerDeltaTime, 0.1, 1e-3);
  // A 3 s hitch.
  Frame(3);
  EXPECT_NEAR(nm->ServerDeltaTime, 3, 1e-3);
  // Only the limited value is capped; the plain delta still reports the full 3 s.
  EXPECT_FLOAT_EQ(nm->ServerDeltaTimeLimit, 1);
  EXPECT_DOUBLE_EQ(nm->ServerFrameTime, nm->SeverTime());
}

TEST_F(ClockTest, SilenceInAGameMapAsksForAHeartBeatThenDisconnects) {
  nm->OnConnect();
  ClearEvents();
  int askedAt = 0, droppedAt = 0;
  for (int frame = 1; frame <= 30 && !droppedAt; ++frame) {
    Frame(0.25);
    if (!askedAt && Events().find("ForceHeartBeat") != std::string::npos) askedAt = frame;
    if (nm->CurState() != SocketState::Connected) droppedAt = frame;
  }
  // Four silent frames of 0.25 s make 1 s before the request; the drop comes on frame 23, at 5.75
  // s.
  EXPECT_EQ(askedAt, 4);
  EXPECT_EQ(droppedAt, 23);
  EXPECT_EQ(std::count(errors.begin(), errors.end(), "心跳超时，主动断开连接"), 1);
  EXPECT_EQ(Events(), "ForceHeartBeat");
}

TEST_F(ClockTest, TheWatchdogRestsOutsideAGameMapAndRestartsAfterLoading) {
  nm->OnConnect();
  struct Case {
    const char* name;
    bool loading;
    int32_t type;
  };
  for (const Case c : {Case{"loading", true, ISceneState::kSceneTypeScene},
                       Case{"login scene", false, 1}, Case{"create-role scene", false, 2}}) {
    scene.loading = c.loading;
    scene.type = c.type;
    // 40 frames are 10 s, well past the 5.75 s of silence that drops the link in a game map.
    for (int i = 0; i < 40; ++i) Frame(0.25);
    EXPECT_EQ(nm->lostLinkTime(), 0) << c.name;
    EXPECT_EQ(nm->CurState(), SocketState::Connected) << c.name;
  }
  scene.loading = false;
  scene.type = ISceneState::kSceneTypeScene;
  Frame(0.5);
  EXPECT_FLOAT_EQ(nm->lostLinkTime(), 0.5f);
  nm->OnEndLoading();
  EXPECT_EQ(nm->lostLinkTime(), 0);
  EXPECT_FLOAT_EQ(nm->waitHeartTime(), -0.1f);
}

}  // namespace
