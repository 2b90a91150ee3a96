/*
 * Runs a RequestQueue and a std::deque of numbers through the same pushes and pops and compares
 * them after every round, so the deque is the model that the queue must match in size, front and
 * indexed order.
 */
#include <gtest/gtest.h>

#include <deque>

#include "resource/RequestQueue.h"
#include "resource/ResourceManager.h"

TEST(RequestQueueTest, KeepsOrderAcrossWrapsAndGrowth) {
  RequestQueue queue;
  std::deque<int> expected;
  int next = 0;
  auto make = [&] {
    auto r = std::make_shared<AsyncLoadRequest>();
    r->Path = std::to_string(next++);
    return r;
  };
  // Fronts, backs and pops mixed so the head wraps the buffer and the buffer grows twice.
  for (int round = 0; round < 60; ++round) {
    // The rounds push 1, 2, 3, 1, ... entries, 120 in all, and the 30 odd rounds pop one each, so
    // 90 are left for clear().
    for (int k = 0; k < (round % 3) + 1; ++k) {
      auto r = make();
      int v = std::stoi(r->Path);
      if ((round + k) % 2) {
        queue.push_front(std::move(r));
        expected.push_front(v);
      } else {
        queue.push_back(std::move(r));
        expected.push_back(v);
      }
    }
    if (round % 2) {
      ASSERT_EQ(std::stoi(queue.front()->Path), expected.front());
      queue.pop_front();
      expected.pop_front();
    }
    ASSERT_EQ(queue.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(std::stoi(queue[i]->Path), expected[i]);
  }
  std::weak_ptr<AsyncLoadRequest> held = queue.front();
  queue.clear();
  EXPECT_TRUE(queue.empty());
  EXPECT_TRUE(held.expired());  // cleared entries are let go
}
