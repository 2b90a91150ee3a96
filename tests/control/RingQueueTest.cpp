// The replay queues' ring: order kept across the wrap and across growth while wrapped, and popped
// slots giving back what their records held.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "control/RingQueue.h"

namespace {

std::vector<int> Items(const RingQueue<int>& q) { return std::vector<int>(q.begin(), q.end()); }

TEST(RingQueueTest, KeepsItsOrderAcrossTheWrapAndWhileGrowingWrapped) {
  RingQueue<int> q;
  int next = 0, expect = 0;
  // Six in, four out, twice: the third fill wraps round the first room of eight.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 6; ++i) q.push_back(next++);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(q.front(), expect++);
      q.pop_front();
    }
  }
  ASSERT_EQ(q.size(), 4u);
  // Twelve more grow the room while its records wrap.
  for (int i = 0; i < 12; ++i) q.push_back(next++);
  EXPECT_EQ(q.back(), next - 1);
  std::vector<int> want;
  for (int v = expect; v < next; ++v) want.push_back(v);
  EXPECT_EQ(Items(q), want);
  while (!q.empty()) {
    EXPECT_EQ(q.front(), expect++);
    q.pop_front();
  }
  EXPECT_EQ(expect, next);
  q = {7, 8};
  EXPECT_EQ(Items(q), (std::vector<int>{7, 8}));
  q.clear();
  EXPECT_TRUE(q.empty());
  EXPECT_EQ(q.begin(), q.end());
}

TEST(RingQueueTest, APoppedOrClearedSlotLetsGoOfItsRecord) {
  RingQueue<std::shared_ptr<int>> q;
  auto a = std::make_shared<int>(1), b = std::make_shared<int>(2);
  q.push_back(a);
  q.push_back(b);
  q.pop_front();
  EXPECT_EQ(a.use_count(), 1);
  q.clear();
  EXPECT_EQ(b.use_count(), 1);
}

}  // namespace
