// The hand-over of outside work: completions in the order the work began, lockstep waits and
// their limit, and work that is dropped or outlives the hand-over.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/sys/Handover.h"

using namespace engine;

namespace {

TEST(HandoverTest, CompletionsArriveInTheOrderTheWorkBeganOnceCompleted) {
  for (bool lockstep : {false, true}) {
    SCOPED_TRACE(lockstep);
    Handover h;
    h.SetLockstep(lockstep, 5);
    std::vector<std::string> seen;
    Handover::Ticket a = h.Begin("a"), b = h.Begin("b"), c = h.Begin("c");
    std::thread worker([&] {
      c.Complete([&] { seen.push_back("c"); });
      b.Complete([&] { seen.push_back("b"); });
    });
    worker.join();
    if (lockstep) {
      a.Complete([&] { seen.push_back("a"); });
      ASSERT_TRUE(h.AwaitBegun().empty());
    }
    EXPECT_EQ(h.Outstanding(), (std::vector<std::string>{"a", "b", "c"}));
    h.Deliver();
    // Without lockstep what has completed goes at once, still in the order it began.
    EXPECT_EQ(seen, lockstep ? (std::vector<std::string>{"a", "b", "c"}) : (std::vector<std::string>{"b", "c"}));
    if (!lockstep) {
      a.Complete([&] { seen.push_back("a"); });
      h.Deliver();
      EXPECT_EQ(seen.back(), "a");
    }
    EXPECT_TRUE(h.Outstanding().empty());
  }
}

TEST(HandoverTest, LockstepWaitsForWorkStillRunningAndHandsOverOnlyWhatItWaitedFor) {
  Handover h;
  h.SetLockstep(true, 5);
  std::vector<std::string> seen;
  Handover::Ticket slow = h.Begin("slow");
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    slow.Complete([&] { seen.push_back("slow"); });
  });
  EXPECT_TRUE(h.AwaitBegun().empty());
  worker.join();
  // Work begun after the wait completes at once, yet waits for the next frame's hand-over.
  Handover::Ticket late = h.Begin("late");
  late.Complete([&] { seen.push_back("late"); });
  EXPECT_EQ(h.Deliver(), 1u);
  EXPECT_EQ(seen, std::vector<std::string>{"slow"});
  EXPECT_TRUE(h.AwaitBegun().empty());
  h.Deliver();
  EXPECT_EQ(seen, (std::vector<std::string>{"slow", "late"}));
}

TEST(HandoverTest, LockstepGivesUpAfterTheLimitAndNamesWhatIsStillRunning) {
  Handover h;
  h.SetLockstep(true, 0.05);
  Handover::Ticket done = h.Begin("web request GET http://a/done");
  Handover::Ticket hung = h.Begin("web request GET http://a/hung");
  done.Complete({});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(h.AwaitBegun(), std::vector<std::string>{"web request GET http://a/hung"});
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST(HandoverTest, DroppedOrAbandonedWorkIsNotWaitedForButACompletedResultStillArrives) {
  Handover h;
  h.SetLockstep(true, 5);
  int delivered = 0;
  {
    Handover::Ticket cancelled = h.Begin("cancelled");
    cancelled.Drop();
    cancelled.Complete([&] { ++delivered; });  // too late: ignored
    Handover::Ticket forgotten = h.Begin("forgotten");
    Handover::Ticket finished = h.Begin("finished");
    finished.Complete([&] { ++delivered; });
    finished.Complete([&] { delivered += 100; });  // only the first completion counts
  }
  EXPECT_TRUE(h.AwaitBegun().empty());
  EXPECT_EQ(h.Deliver(), 1u);
  EXPECT_EQ(delivered, 1);

  // A completion that throws is reported and the rest still run.
  Handover::Ticket bad = h.Begin("bad"), good = h.Begin("good");
  bad.Complete([] { throw std::runtime_error("broken"); });
  good.Complete([&] { ++delivered; });
  h.Deliver();
  EXPECT_EQ(delivered, 1) << "lockstep: not waited for yet";
  ASSERT_TRUE(h.AwaitBegun().empty());
  h.Deliver();
  EXPECT_EQ(delivered, 2);
}

TEST(HandoverTest, ATicketThatOutlivesItsHandOverIsHarmless) {
  Handover::Ticket t;
  {
    Handover h;
    t = h.Begin("orphan");
  }
  t.Complete([] { FAIL() << "nobody is left to run this"; });
  t.Drop();
}

}  // namespace
