// Fixed-clock runs: virtual real time and wall clock, one seed for every random source, and
// frames in lockstep with outside work.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "engine/sys/DateTime.h"
#include "engine/sys/Guid.h"
#include "engine/sys/Handover.h"
#include "engine/sys/Random.h"
#include "engine/sys/Threads.h"

using namespace engine;

namespace {

constexpr std::int64_t kStart = 1735689600000;  // 2025-01-01 00:00:00 UTC

EngineConfig Virtual(std::int32_t seed) {
  EngineConfig c;
  c.virtualClockStartMs = kStart;
  c.profile.randomSeed = seed;
  return c;
}

TEST(FixedClockTest, RealTimeAndTheWallClockMoveOnlyWithTheFrames) {
  {
    Engine e(Virtual(1));
    Player p(e);
    EXPECT_TRUE(e.virtualClock());
    EXPECT_EQ(DeviceClock::NowMs(), kStart);
    // Lets 20 ms of real time pass, which would show in the next check if the machine's clock were
    // read.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(DateTime::UtcNow(), DateTime::FromUnixMilliseconds(kStart)) << "the machine's clock is not read";
    p.RunFrames(90, 1.0 / 30);
    EXPECT_DOUBLE_EQ(e.time.realtimeSinceStartup, 90 * (1.0 / 30));
    // 90 frames of 1/30 s are 3000 ms; the paused step of 0.5 s below adds 500 more.
    EXPECT_EQ(DeviceClock::NowMs(), kStart + 3000);
    // Real time goes on while paused; so does the wall clock.
    p.Pause(true);
    p.Step(0.5);
    EXPECT_EQ(DeviceClock::NowMs(), kStart + 3500);
  }
  // The run is over: the machine's clock again.
  const auto machine = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  // Destroying the engine gave the machine's clock back. The two readings are not taken at the
  // same instant, hence 5 s of room.
  EXPECT_NEAR(static_cast<double>(DeviceClock::NowMs()), static_cast<double>(machine), 5000);
}

TEST(FixedClockTest, OneSeedStartsTheRandomStreamAndTheGuids) {
  auto draw = [](std::int32_t seed) {
    Engine e(Virtual(seed));
    EXPECT_EQ(e.seed(), seed);
    std::string s = Guid::NewGuid() + " " + Guid::NewGuid();
    for (int i = 0; i < 4; ++i) s += " " + std::to_string(Random::Range(0, 1000000));
    return s;
  };
  EXPECT_EQ(draw(7), draw(7));
  EXPECT_NE(draw(7), draw(8));
}

TEST(FixedClockTest, ARunWithoutASeedDrawsOneAndSaysWhichItDrew) {
  Engine a;
  const std::int32_t seed = a.seed();
  // This must be the first draw after construction: the replay generator starts at the beginning
  // of the stream for that seed, so an earlier draw would shift the two apart.
  const std::uint32_t first = Random::NextUInt();
  RandomGenerator replay(seed);
  EXPECT_EQ(replay.NextUInt(), first);
}

// Outside work begun between two frames, on threads of its own that take `workMs` of real time:
// the results arrive on the next frame, in the order the work began.
TEST(FixedClockTest, ResultsArriveOnTheFrameAfterTheirStartHoweverLongTheWorkTakes) {
  for (int workMs : {0, 30, 120}) {
    SCOPED_TRACE(workMs);
    Engine e(Virtual(1));
    e.handover().SetLockstep(true, 5);
    Player p(e);
    std::vector<std::thread> workers;
    std::vector<std::int64_t> arrived;
    auto start = [&](std::string name) {
      // Begin runs here on the test's thread, before the worker starts, so the order of the start
      // calls sets the order of the work, whatever the scheduler does.
      auto ticket = std::make_shared<Handover::Ticket>(e.handover().Begin(std::move(name)));
      workers.emplace_back([&e, &arrived, ticket, workMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(workMs));
        // The callback records the frame it runs in, so a result delivered before the second Step
        // would give 1 instead of 2.
        ticket->Complete([&e, &arrived] { arrived.push_back(e.time.frameCount); });
      });
    };
    p.Step(1.0 / 30);
    start("first");  // between frames 1 and 2
    start("second");
    p.Step(1.0 / 30);
    EXPECT_EQ(arrived, (std::vector<std::int64_t>{2, 2}));
    // The workers use e and arrived by reference, and destroying a thread that is still joinable
    // ends the process, so this loop has to be reached. An ASSERT in place of the EXPECT above
    // would return past it on failure.
    for (auto& w : workers) w.join();
  }
}

TEST(FixedClockTest, WorkThatNeverCompletesStopsTheRunAfterTheWaitAndIsNamed) {
  Engine e(Virtual(1));
  e.handover().SetLockstep(true, 0.2);
  Player p(e);
  Handover::Ticket hung = e.handover().Begin("web request GET http://127.0.0.1:1/never");
  std::vector<std::string> errors;
  e.logMessageReceived += [&](const std::string& m, const std::string&, LogType t) {
    if (t == LogType::Error) errors.push_back(m);
  };
  const auto t0 = std::chrono::steady_clock::now();
  // The arguments are frame length, bound in seconds and bound in frames, with 0 for no bound. The
  // open ticket holds up the first frame, so the run ends after the 0.2 s wait with no frame done.
  RunEnd end = p.RunFixedClock(1.0 / 30, 0, 1000);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
  EXPECT_EQ(end.why, RunEnd::Why::Stalled);
  EXPECT_EQ(end.frames, 0);
  EXPECT_EQ(end.waitingFor, std::vector<std::string>{"web request GET http://127.0.0.1:1/never"});
  EXPECT_FALSE(p.IsRunning());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("did not complete within 0.2 s of real time: web request GET http://127.0.0.1:1/never"),
            std::string::npos)
      << errors[0];
}

TEST(FixedClockTest, BoundsEndTheRunOnTheSameFrameAndNameWhatIsStillWaiting) {
  Engine e(Virtual(1));
  e.handover().SetLockstep(true, 5);
  Player p(e);
  // 15 s of game time at 1/30 s a frame is 450 frames.
  RunEnd end = p.RunFixedClock(1.0 / 30, 15, 0);
  EXPECT_EQ(end.why, RunEnd::Why::TimeBound);
  EXPECT_EQ(end.frames, 450);
  EXPECT_GT(end.machineSeconds, 0);
  // Without lockstep, work still running at the bound is named.
  e.handover().SetLockstep(false);
  // With lockstep on, this open ticket would stall the run as in the test above; with it off, the
  // single frame runs and the ticket is only reported.
  Handover::Ticket pending = e.handover().Begin("download http://a/b");
  end = p.RunFixedClock(1.0 / 30, 0, 1);
  EXPECT_EQ(end.why, RunEnd::Why::FrameBound);
  EXPECT_EQ(end.waitingFor, std::vector<std::string>{"download http://a/b"});
}

}  // namespace
