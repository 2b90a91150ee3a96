/*
 * Checks how log lines written on other threads reach logMessageReceived. Such a line waits in a
 * queue until the main thread delivers it, through player.Step or DeliverQueuedLogLines, while a
 * line from the main thread reaches its handlers at once. The tests cover order under changing
 * subscribers, an engine destroyed while a worker still writes, and a queue that overflows.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

// Generous bound so that a broken build fails instead of hanging; never a timing assertion.
constexpr auto kGiveUp = std::chrono::seconds(60);

// The index makes each text unique within a run, so comparing strings is enough to show a lost,
// repeated or misplaced line.
std::string Line(int i) { return "worker line " + std::to_string(i); }

// The queue capacity is set through a free function and outlives any one engine. Restoring it
// after each test keeps the capacity of 3 used below from dropping lines in another test.
class LogThreadsTest : public ::testing::Test {
 protected:
  void TearDown() override { SetLogQueueCapacity(kDefaultLogQueueCapacity); }
};

// The handlers touch seen, churned and offMainThread without a lock, which holds only because they
// run on the main thread. The worker shares nothing but the atomic flag.
TEST_F(LogThreadsTest, WorkerLinesReachTheHandlersOnceInOrderOnTheMainThreadWhileTheyChange) {
  constexpr int kLines = 10000;
  Engine engine;
  Player player(engine);
  const auto mainThread = std::this_thread::get_id();
  std::vector<std::string> seen;
  int offMainThread = 0;
  engine.logMessageReceived += [&](const std::string& message, const std::string&, LogType) {
    if (std::this_thread::get_id() != mainThread) ++offMainThread;
    seen.push_back(message);
  };

  std::atomic<bool> written{false};
  std::thread worker([&] {
    for (int i = 0; i < kLines; ++i) LogMessage(LogType::Log, Line(i));
    written = true;
  });
  // The main thread keeps changing the subscribers while the worker writes.
  int churned = 0;
  const auto giveUp = std::chrono::steady_clock::now() + kGiveUp;
  // Both conditions are needed: written can be true while the last lines still wait in the queue
  // for another Step to deliver them.
  while ((!written || seen.size() < kLines) && std::chrono::steady_clock::now() < giveUp) {
    Event<const std::string&, const std::string&, LogType>::Handler churn =
        [&](const std::string&, const std::string&, LogType) { ++churned; };
    // Subscribing before the Step and removing after it changes the handler list on every pass,
    // and churned above zero at the end shows that a short-lived handler did receive lines.
    engine.logMessageReceived += churn;
    player.Step(0.02);
    engine.logMessageReceived -= churn;
  }
  // Join before the assertions: a failed ASSERT returns from the test, and destroying a thread
  // that is still joinable ends the process.
  worker.join();

  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kLines));
  for (int i = 0; i < kLines; ++i) ASSERT_EQ(seen[i], Line(i));
  EXPECT_EQ(offMainThread, 0);
  EXPECT_GT(churned, 0);
}

// A line may end in one of two places, the handler or stderr with a "[log] " prefix. The test adds
// up both and wants exactly one copy of each line.
TEST_F(LogThreadsTest, AWorkerLoggingWhileTheEngineIsDestroyedLosesNoLine) {
  constexpr int kLines = 3000;
  std::vector<std::string> handled;
  std::atomic<int> written{0};
  std::thread worker;
  // Capture starts before the engine and the worker exist, so no line that falls through to stderr
  // can be missed.
  testing::internal::CaptureStderr();
  {
    auto engine = std::make_unique<Engine>();
    engine->logMessageReceived += [&](const std::string& message, const std::string&, LogType) {
      handled.push_back(message);
    };
    worker = std::thread([&] {
      for (int i = 0; i < kLines; ++i) {
        LogMessage(LogType::Log, Line(i));
        ++written;
      }
    });
    // Some lines reach the engine, the rest are in flight as it goes.
    while (written < kLines / 10) std::this_thread::yield();
    // At least 300 of the 3000 lines have been written by now, so this delivery gives the handler
    // something before the engine goes.
    DeliverQueuedLogLines();
    engine.reset();
  }
  // The worker may still be writing after the reset, so stderr is read only once it has finished.
  worker.join();
  const std::string err = testing::internal::GetCapturedStderr();

  // A count of 0 would mean a lost line and 2 a line both handled and printed. The prefix is six
  // characters long, hence substr(6).
  std::map<std::string, int> times;
  for (const std::string& m : handled) ++times[m];
  std::istringstream lines(err);
  for (std::string l; std::getline(lines, l);)
    if (l.rfind("[log] ", 0) == 0) ++times[l.substr(6)];
  EXPECT_FALSE(handled.empty());
  for (int i = 0; i < kLines; ++i) ASSERT_EQ(times[Line(i)], 1) << Line(i);
}

TEST_F(LogThreadsTest, AFullQueueKeepsTheOldestLinesAndReportsTheRestAsOneLine) {
  Engine engine;
  std::vector<std::pair<LogType, std::string>> seen;
  engine.logMessageReceived += [&](const std::string& message, const std::string&, LogType type) {
    seen.emplace_back(type, message);
  };
  SetLogQueueCapacity(3);
  std::thread([] {
    for (int i = 0; i < 10; ++i) LogMessage(LogType::Error, Line(i));
  }).join();
  // Nothing ran on the worker; a main-thread line still goes straight through.
  EXPECT_TRUE(seen.empty());
  // This line overtakes the queued worker lines, which is why it comes first in the expected list
  // although it was written last.
  LogMessage(LogType::Log, "main line");
  ASSERT_EQ(seen.size(), 1u);

  // Only the sink's thread delivers.
  std::size_t deliveredElsewhere = 99;
  // Starting from 99 shows that the 0 comes from the call and not from the initial value.
  std::thread([&] { deliveredElsewhere = DeliverQueuedLogLines(); }).join();
  EXPECT_EQ(deliveredElsewhere, 0u);
  EXPECT_EQ(seen.size(), 1u);

  // Ten lines against a capacity of 3 leave 3 kept and 7 dropped. The result counts only the kept
  // lines, though the handler also gets the warning.
  EXPECT_EQ(DeliverQueuedLogLines(), 3u);
  const std::vector<std::pair<LogType, std::string>> expected = {
      {LogType::Log, "main line"},
      {LogType::Error, Line(0)},
      {LogType::Error, Line(1)},
      {LogType::Error, Line(2)},
      {LogType::Warning, "7 log lines from other threads were dropped: the queue was full"},
  };
  EXPECT_EQ(seen, expected);

  // The count starts again and the queue takes lines again.
  std::thread([] { LogMessage(LogType::Warning, "after"); }).join();
  EXPECT_EQ(DeliverQueuedLogLines(), 1u);
  EXPECT_EQ(DeliverQueuedLogLines(), 0u);
  ASSERT_EQ(seen.size(), expected.size() + 1);
  EXPECT_EQ(seen.back().second, "after");
}

}  // namespace
}  // namespace engine
