/*
 * Exercises the thread helpers: a queue of calls drained on one thread, a worker that stops
 * cooperatively, a periodic timer and a clock that can be overridden. Callbacks running on other
 * threads report back through atomics, a promise or TickCounter, and the test thread checks the
 * results after a join, a Stop or a bounded wait. Log-based checks either capture lines with
 * CapturedLog or reset the counters just before the calls they count. Waits on a condition use
 * kGiveUp as a limit, so the outcome does not depend on how fast ticks arrive.
 */
#include "engine/sys/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/log/CapturedLog.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

// Generous bound so that a broken build fails instead of hanging; never a timing assertion.
constexpr auto kGiveUp = std::chrono::seconds(20);

using logtest::CapturedLog;

TEST(ThreadsTest, PostsFromFourThreadsRunOnTheDrainingThreadInOrder) {
  MainThreadQueue queue;
  constexpr int kThreads = 4, kPerThread = 2000;
  // The inner vectors have no lock, because the posted calls that append to them are expected to
  // run on the draining thread alone. The outer vector is sized up front and never grows.
  std::vector<std::vector<int>> seen(kThreads);
  const auto drainer = std::this_thread::get_id();
  std::atomic<int> offThread{0};
  std::atomic<int> done{0};

  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        // t and i are captured by value because the call may run long after this loop iteration
        // has ended; seen, offThread and drainer are locals of the test and outlive it.
        queue.Post([&, t, i] {
          if (std::this_thread::get_id() != drainer) ++offThread;
          seen[t].push_back(i);
        });
      }
      // Counted only after this thread's last Post, so once done reaches kThreads no further call
      // can be queued.
      ++done;
    });
  }
  std::size_t ran = 0;
  // Drain while the posters are still busy, as the frame loop does.
  while (done.load() < kThreads) ran += queue.Drain();
  for (auto& p : posters) p.join();
  // The last posts may land after the loop's final Drain but before done reaches 4. This drain
  // picks them up; without it ran could fall short of 4 * 2000 = 8000.
  ran += queue.Drain();

  EXPECT_EQ(ran, static_cast<std::size_t>(kThreads * kPerThread));
  EXPECT_EQ(offThread.load(), 0);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPerThread));
    for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
  }
  EXPECT_EQ(queue.pending(), 0u);
}

TEST(ThreadsTest, PostsMadeDuringADrainWaitForTheNext) {
  MainThreadQueue queue;
  std::vector<std::string> order;
  // The nested post happens while Drain is running. Drain must count only the calls queued when it
  // began, giving 2 and leaving 1 pending; otherwise a call that reposts itself could keep one
  // drain going forever.
  queue.Post([&] {
    order.push_back("first");
    queue.Post([&] { order.push_back("posted while draining"); });
  });
  queue.Post([&] { order.push_back("second"); });

  EXPECT_EQ(queue.Drain(), 2u);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(queue.pending(), 1u);
  EXPECT_EQ(queue.Drain(), 1u);
  EXPECT_EQ(order.back(), "posted while draining");
  EXPECT_EQ(queue.Drain(), 0u);
}

TEST(ThreadsTest, AThrowingCallIsReportedAndTheRestRun) {
  CapturedLog log;
  MainThreadQueue queue;
  int ran = 0;
  queue.Post([&] { ++ran; });
  queue.Post([] { throw std::runtime_error("socket callback failed"); });
  queue.Post([] { throw 42; });
  queue.Post([&] { ++ran; });
  queue.Post(nullptr);  // ignored

  // Both throwing calls count as run, while the null one does not, hence 4 from five posts. Only
  // the two increments reach ran.
  EXPECT_EQ(queue.Drain(), 4u);
  EXPECT_EQ(ran, 2);
  auto lines = log.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].first, LogType::Exception);
  EXPECT_EQ(lines[0].second, "socket callback failed");
  // A thrown int has no what() text, so only the kind of log entry is checked for it.
  EXPECT_EQ(lines[1].first, LogType::Exception);
}

TEST(ThreadsTest, RunsUntilAskedToStop) {
  WorkerThread worker;
  EXPECT_FALSE(worker.isAlive());
  std::promise<void> started;
  std::atomic<bool> sawStop{false};
  ASSERT_TRUE(worker.Start([&](std::stop_token stop) {
    started.set_value();
    while (!stop.stop_requested()) std::this_thread::yield();
    sawStop = true;
  }));
  // Waiting for the body to signal makes the next check certain: the body is inside its loop and
  // cannot leave it before RequestStop.
  ASSERT_EQ(started.get_future().wait_for(kGiveUp), std::future_status::ready);
  EXPECT_TRUE(worker.isAlive());

  // Zeroed here so that the single error counted below belongs to the refused second Start.
  ResetLogCounts();
  EXPECT_FALSE(worker.Start([](std::stop_token) {}));  // still running
  EXPECT_EQ(GetLogCounts().errors, 1);

  worker.RequestStop();
  // RequestStop only sets the token's state; Join waits for the body to notice it, so sawStop has
  // been written by the time it is read.
  worker.Join();
  EXPECT_FALSE(worker.isAlive());
  EXPECT_TRUE(sawStop.load());

  // A finished worker can be started again, with a fresh stop token.
  std::atomic<bool> secondRan{false};
  ASSERT_TRUE(worker.Start([&](std::stop_token stop) { secondRan = !stop.stop_requested(); }));
  worker.Join();
  EXPECT_TRUE(secondRan.load());
}

TEST(ThreadsTest, DestructionStopsAndJoins) {
  // Declared outside the inner block so that it outlives the worker whose body writes to it. The
  // check after the block holds only if the destructor both requested the stop, without which the
  // loop would not end, and waited for the thread.
  std::atomic<bool> finished{false};
  {
    WorkerThread worker;
    worker.Start([&](std::stop_token stop) {
      while (!stop.stop_requested()) std::this_thread::yield();
      finished = true;
    });
  }
  EXPECT_TRUE(finished.load());
}

TEST(ThreadsTest, ExceptionInTheBodyIsReported) {
  CapturedLog log;
  WorkerThread worker;
  worker.Start([](std::stop_token) { throw std::runtime_error("baker failed"); });
  // No stop request is needed, since the throw ends the body. Joining before reading the log means
  // the report has been written.
  worker.Join();
  EXPECT_FALSE(worker.isAlive());
  auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].first, LogType::Exception);
  EXPECT_EQ(lines[0].second, "baker failed");
}

// Lets the test thread wait for ticks made on the timer's thread. The mutex guards ticks, and Tick
// signals each change.
struct TickCounter {
  std::mutex mutex;
  std::condition_variable changed;
  int ticks = 0;
  void Tick() {
    {
      std::lock_guard lock(mutex);
      ++ticks;
    }
    // Notified after the lock is released, so a woken waiter need not block on a mutex still held
    // here.
    changed.notify_all();
  }
  bool WaitFor(int atLeast) {
    std::unique_lock lock(mutex);
    // The predicate is tested before sleeping and after each wake-up, so ticks that came earlier
    // are not missed and spurious wake-ups do no harm. The result is false if the count is still
    // too low after kGiveUp.
    return changed.wait_for(lock, kGiveUp, [&] { return ticks >= atLeast; });
  }
  int count() {
    std::lock_guard lock(mutex);
    return ticks;
  }
};

TEST(ThreadsTest, TicksUntilStopped) {
  TickCounter counter;
  PeriodicTimer timer;
  ASSERT_TRUE(timer.Start(1, [&] { counter.Tick(); }));
  EXPECT_TRUE(timer.isRunning());
  ASSERT_TRUE(counter.WaitFor(3));
  timer.Stop();
  EXPECT_FALSE(timer.isRunning());
  int atStop = counter.count();
  // At least 3 rather than exactly 3, because further ticks can arrive between WaitFor returning
  // and Stop taking effect.
  EXPECT_GE(atStop, 3);
  // Stop returned after the thread ended, so no tick can follow it.
  timer.Stop();
  EXPECT_EQ(counter.count(), atStop);
}

TEST(ThreadsTest, StopWakesALongWait) {
  // With an hour's period only a prompt wake-up lets Stop return.
  int ticks = 0;
  PeriodicTimer timer;
  ASSERT_TRUE(timer.Start(3'600'000, [&] { ++ticks; }));
  timer.Stop();
  EXPECT_FALSE(timer.isRunning());
  // Zero also shows that the first tick comes after a full period and not at Start.
  EXPECT_EQ(ticks, 0);
}

TEST(ThreadsTest, ThrowingCallbackKeepsTicking) {
  CapturedLog log;
  TickCounter counter;
  PeriodicTimer timer;
  ASSERT_TRUE(timer.Start(1, [&] {
    // Counted before the throw, so a second tick can be seen only if the timer went on after the
    // first exception.
    counter.Tick();
    throw std::runtime_error("tick failed");
  }));
  ASSERT_TRUE(counter.WaitFor(2));
  timer.Stop();
  auto lines = log.lines();
  ASSERT_GE(lines.size(), 1u);
  EXPECT_EQ(lines[0].first, LogType::Exception);
  EXPECT_EQ(lines[0].second, "tick failed");
}

TEST(ThreadsTest, StopFromItsOwnCallback) {
  TickCounter counter;
  PeriodicTimer timer;
  // A thread cannot join itself, so Stop called from the callback can only end the loop. The count
  // of 1 below shows that no further tick follows it.
  ASSERT_TRUE(timer.Start(1, [&] {
    counter.Tick();
    timer.Stop();
  }));
  ASSERT_TRUE(counter.WaitFor(1));
  timer.Stop();  // joins the thread that already ended its loop
  EXPECT_EQ(counter.count(), 1);
  EXPECT_FALSE(timer.isRunning());
}

TEST(ThreadsTest, BadArgumentsAreRefused) {
  PeriodicTimer timer;
  ResetLogCounts();
  EXPECT_FALSE(timer.Start(0, [] {}));
  EXPECT_FALSE(timer.Start(-5, [] {}));
  EXPECT_FALSE(timer.Start(10, nullptr));
  // One error for each refused Start: a zero period, a negative one and a null callback.
  EXPECT_EQ(GetLogCounts().errors, 3);
  EXPECT_FALSE(timer.isRunning());
}

TEST(ThreadsTest, OverrideIsSeenFromOtherThreads) {
  DeviceClock::SetOverrideMs(1'234);
  EXPECT_EQ(DeviceClock::NowMs(), 1'234);
  // Moves the fixed time from 1,234 to 1,244. The temporary thread is joined in the same
  // statement, so the plain fromWorker is written before it is read.
  DeviceClock::AdvanceOverrideMs(10);
  std::int64_t fromWorker = 0;
  std::thread([&] { fromWorker = DeviceClock::NowMs(); }).join();
  EXPECT_EQ(fromWorker, 1'244);
  // The override is reached through static calls and shared between threads, so it has to be
  // cleared before the real clock can be checked.
  DeviceClock::ClearOverride();
  EXPECT_GT(DeviceClock::NowMs(), 1'600'000'000'000);  // the real clock is after 2020
}

}  // namespace
}  // namespace engine
