// The service's life: start, stop (from outside and from inside a handler), restart, work handed
// to the worker and back to the main thread, and a handler that throws.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "NetTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "engine/net/NetService.h"
#include "engine/sys/Threads.h"

using namespace engine;
using nettest::kTimeout;

namespace {

// A promise that is never kept costs kTimeout and gives false here, so a broken service fails the
// test instead of hanging it.
bool Ready(std::future<void>& f) { return f.wait_for(kTimeout) == std::future_status::ready; }

TEST(NetServiceTest, StopCancelsPendingReadsAndJoinsTheWorker) {
  auto peer = nettest::StartPeer("stop-reading");  // holds the connection, sends nothing
  MainThreadQueue queue;
  NetService net(queue);
  ASSERT_TRUE(net.Start());
  std::promise<void> connected;
  // The promise is kept on the strand just before the first read is issued. The peer sends
  // nothing, so the only completion that read can have is the aborted one counted below.
  auto loop = nettest::ReadLoop::Start(net, peer->port(), [&](nettest::ReadLoop&) { connected.set_value(); });
  auto connectedFuture = connected.get_future();
  ASSERT_TRUE(Ready(connectedFuture));

  net.Stop();
  EXPECT_FALSE(net.running());
  // The read's completion ran, aborted, before Stop returned, and nothing runs after it.
  ASSERT_EQ(loop->outcome.reads, 1);
  EXPECT_EQ(loop->outcome.end, asio::error::operation_aborted);
  // A worker still alive after Stop would raise this within the 50 ms sleep.
  std::atomic<int> late{0};
  net.Post([&] { ++late; });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(late.load(), 0);
  EXPECT_EQ(loop->outcome.reads, 1);
}

TEST(NetServiceTest, StopReturnsEvenWhenHandlersKeepPostingAndNoneRunsAfterIt) {
  nettest::CapturedLog log;
  MainThreadQueue queue;
  NetService net(queue);
  ASSERT_TRUE(net.Start());
  std::atomic<long> runs{0};
  // Each run queues the next, so the queue never empties and a Stop that waited for it to drain
  // would never return. The handler is a named std::function because a lambda cannot refer to
  // itself.
  std::function<void()> again = [&] {
    ++runs;
    net.Post(again);
  };
  net.Post(again);
  while (runs.load() < 100) std::this_thread::yield();
  net.Stop();
  // Read after Stop has returned, so a handler that ran any later would make the second reading
  // larger.
  const long atStop = runs.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(runs.load(), atStop);
  EXPECT_EQ(log.Count(LogType::Warning, "still queued"), 1);
}

TEST(NetServiceTest, StopFromInsideAHandlerDoesNotDeadlockAndStartWorksAgain) {
  MainThreadQueue queue;
  NetService net(queue);
  ASSERT_TRUE(net.Start());
  std::promise<void> stopped;
  // This Stop runs on the worker, and a thread cannot join itself. Keeping the promise after the
  // call proves that Stop came back inside the handler.
  net.Post([&] {
    net.Stop();
    stopped.set_value();
  });
  auto stoppedFuture = stopped.get_future();
  ASSERT_TRUE(Ready(stoppedFuture));
  EXPECT_FALSE(net.running());
  net.Stop();  // joins the worker that stopped itself

  ASSERT_TRUE(net.Start());
  EXPECT_FALSE(net.Start()) << "already running";
  std::promise<void> ranAgain;
  net.Post([&] { ranAgain.set_value(); });
  auto again = ranAgain.get_future();
  EXPECT_TRUE(Ready(again));
  net.Stop();
}

TEST(NetServiceTest, PostRunsOnTheWorkerAndTheResultReachesTheMainThreadInTheNextFrame) {
  Engine engine;
  Player player(engine);
  NetService net(engine.mainThreadQueue());
  ASSERT_TRUE(net.Start());
  const std::thread::id mainId = std::this_thread::get_id();
  // Plain variables are enough: the worker writes its two before it keeps the promise, and the
  // main thread reads them after waiting on it. The result's two are written on the main thread
  // itself, during Step.
  std::thread::id workerId, resultId;
  bool onWorker = false;
  int resultFrame = -1;
  std::promise<void> posted;
  net.Post([&] {
    workerId = std::this_thread::get_id();
    onWorker = net.OnWorker();
    // Queued before the promise is kept, so the work is already waiting for the main thread when
    // the test checks that resultFrame is still -1.
    net.PostToMain([&] {
      resultId = std::this_thread::get_id();
      resultFrame = engine.time.frameCount;
    });
    posted.set_value();
  });
  auto postedFuture = posted.get_future();
  ASSERT_TRUE(Ready(postedFuture));
  EXPECT_NE(workerId, mainId);
  EXPECT_TRUE(onWorker);
  EXPECT_FALSE(net.OnWorker());
  EXPECT_EQ(resultFrame, -1) << "nothing reaches the main thread between frames";

  // The handed-over work must see the new frame number: with a count of 0 before the step it reads
  // 1, so Step raises the count before it runs the queue.
  const int before = engine.time.frameCount;
  player.Step(1.0 / 30);
  EXPECT_EQ(resultFrame, before + 1);
  EXPECT_EQ(resultId, mainId);
  net.Stop();
}

TEST(NetServiceTest, AThrowingHandlerIsReportedAndTheWorkerGoesOn) {
  nettest::CapturedLog log;
  MainThreadQueue queue;
  NetService net(queue);
  ASSERT_TRUE(net.Start());
  // One exception carries a text, which must reach the log, and the other is a plain int without
  // one, reported as unknown. The third handler is queued behind both, so once it has run both
  // reports can be counted.
  net.Post([] { throw std::runtime_error("boom in a completion"); });
  net.Post([] { throw 7; });
  std::promise<void> after;
  net.Post([&] { after.set_value(); });
  auto afterFuture = after.get_future();
  ASSERT_TRUE(Ready(afterFuture)) << "the worker died with the exception";
  EXPECT_TRUE(net.running());
  EXPECT_EQ(log.Count(LogType::Error, "boom in a completion"), 1);
  EXPECT_EQ(log.Count(LogType::Error, "unknown exception"), 1);
  net.Stop();
}

TEST(NetServiceTest, RunOneStepsAServiceWithoutItsWorker) {
  MainThreadQueue queue;
  NetService net(queue);
  // Needs no lock, because without a worker the handlers run on the calling thread, inside RunOne.
  std::vector<int> order;
  net.Post([&] { order.push_back(1); });
  net.Post([&] {
    order.push_back(2);
    throw std::runtime_error("reported, not thrown at the caller");
  });
  EXPECT_EQ(order, std::vector<int>{});
  EXPECT_EQ(net.RunOne(), 1u);
  EXPECT_EQ(order, std::vector<int>{1});
  // A handler that throws still counts as one that ran, hence 1 and not 0.
  EXPECT_EQ(net.RunOne(), 1u);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(net.RunOne(), 0u) << "nothing left";
  net.Post([&] { order.push_back(3); });
  // An asio context that runs out of work stays stopped until it is restarted, so this step checks
  // that RunOne gets past that state.
  EXPECT_EQ(net.RunOne(), 1u) << "a service that ran out of work steps again";
  EXPECT_EQ(order.back(), 3);

  ASSERT_TRUE(net.Start());
  EXPECT_EQ(net.RunOne(), 0u) << "refused while the worker runs";
  net.Stop();
}

}  // namespace
