/*
 * Checks the seeded random generator and the static Random facade in front of it. Exact state
 * words and draws are pinned for fixed seeds, so a change to the algorithm or to the order of
 * draws breaks these tests. Other tests check range limits, saving and restoring state, and the
 * shape and spread of geometric samples. Because the seeds are fixed, the statistical checks give
 * the same result on each run.
 */
#include "engine/sys/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

namespace engine {
namespace {

std::vector<int> Draw(RandomGenerator& g, int count) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(g.Range(0, 100));
  return out;
}

TEST(RandomTest, SeedGivesTheDocumentedState) {
  // Every client must derive exactly these words from seed 42.
  RandomGenerator g(42);
  EXPECT_EQ(g.state(), (RandomState{0x3805ea2cu, 0xeb5cd984u, 0x1327aacbu, 0xc5ba443du}));
  EXPECT_EQ(g.NextUInt(), 0xd2f9822cu);
  EXPECT_EQ(g.NextUInt(), 0xdf64f10eu);
  RandomGenerator negative(-1);
  EXPECT_EQ(negative.state(), (RandomState{0x36deb503u, 0xfc2fb9b6u, 0x2994c1b5u, 0x6a06e134u}));
}

TEST(RandomTest, SameSeedSameRangeSequence) {
  RandomGenerator a, b;
  a.InitState(42);
  b.InitState(42);
  std::vector<int> first = Draw(a, 200);
  EXPECT_EQ(first, Draw(b, 200));
  // These five numbers pin the mapping from raw words to a range, which comparing two generators
  // with each other can't do.
  EXPECT_EQ((std::vector<int>(first.begin(), first.begin() + 5)), (std::vector<int>{82, 87, 94, 90, 96}));

  RandomGenerator other(43);
  EXPECT_NE(first, Draw(other, 200));
}

TEST(RandomTest, RestoringStateReplaysTheStream) {
  RandomGenerator g(42);
  Draw(g, 17);
  // The 17 draws before this move the state off its seeded start, so the replay must come from the
  // saved words and not from the seed.
  RandomState saved = g.state();
  std::vector<int> next = Draw(g, 50);
  g.setState(saved);
  EXPECT_EQ(next, Draw(g, 50));
}

TEST(RandomTest, AllZeroStateIsRepaired) {
  RandomGenerator g(1);
  // Shifts and xors of zero words give only zero, so without a repair the generator would return 0
  // for ever.
  g.setState(RandomState{});
  EXPECT_NE(g.state(), RandomState{});
  EXPECT_NE(g.NextUInt(), 0u);
}

TEST(RandomTest, IntRangeEdges) {
  struct Case {
    int lo, hi;
  };
  // An empty or reversed range returns its lower argument, and otherwise the upper end is left
  // out. The span from INT_MIN to INT_MAX does not fit in an int, so the width must be computed
  // unsigned or wider.
  const Case cases[] = {{5, 5}, {5, 3}, {0, 1}, {-10, -7}, {INT_MIN, INT_MAX}, {INT_MAX - 1, INT_MAX}};
  RandomGenerator g(7);
  for (const Case& c : cases) {
    for (int i = 0; i < 200; ++i) {
      int r = g.Range(c.lo, c.hi);
      if (c.hi <= c.lo) {
        EXPECT_EQ(r, c.lo) << c.lo << ".." << c.hi;
      } else {
        EXPECT_GE(r, c.lo) << c.lo << ".." << c.hi;
        EXPECT_LT(r, c.hi) << c.lo << ".." << c.hi;
      }
    }
  }
}

TEST(RandomTest, IntRangeReachesEveryValue) {
  RandomGenerator g(99);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) seen.insert(g.Range(-3, 4));
  EXPECT_EQ(seen, (std::set<int>{-3, -2, -1, 0, 1, 2, 3}));
}

TEST(RandomTest, FloatRangeIncludesBothEnds) {
  // These states make the next draw the largest and the smallest 23-bit fraction.
  const RandomState top{0, 0, 0, 0x7FFFF0u};
  // The next word for top is 0x7FFFF0 ^ (0x7FFFF0 >> 19) = 0x7FFFFF, with all 23 low bits set. For
  // bottom it is 0x80800000, whose low 23 bits are zero.
  const RandomState bottom{0x80000000u, 0, 0, 0};
  RandomGenerator g(1);

  g.setState(top);
  EXPECT_EQ(g.value(), 1.0f);
  g.setState(bottom);
  EXPECT_EQ(g.value(), 0.0f);

  g.setState(top);
  EXPECT_EQ(g.Range(-2.5f, 7.25f), 7.25f);
  g.setState(bottom);
  EXPECT_EQ(g.Range(-2.5f, 7.25f), -2.5f);
  // Reversed ends: still between them.
  g.setState(top);
  EXPECT_EQ(g.Range(7.25f, -2.5f), -2.5f);
  g.setState(bottom);
  EXPECT_EQ(g.Range(7.25f, -2.5f), 7.25f);
  EXPECT_EQ(g.Range(3.0f, 3.0f), 3.0f);

  for (int i = 0; i < 500; ++i) {
    float r = g.Range(1.0f, -1.0f);
    EXPECT_GE(r, -1.0f);
    EXPECT_LE(r, 1.0f);
  }
}

TEST(RandomTest, GeometricSamplesStayInShape) {
  RandomGenerator g(2024);
  for (int i = 0; i < 2000; ++i) {
    Vector3 in = g.insideUnitSphere();
    EXPECT_LE(std::sqrt(in.x * in.x + in.y * in.y + in.z * in.z), 1.0f);
    Vector2 c = g.insideUnitCircle();
    EXPECT_LE(std::sqrt(c.x * c.x + c.y * c.y), 1.0f);
    Vector3 on = g.onUnitSphere();
    EXPECT_NEAR(std::sqrt(on.x * on.x + on.y * on.y + on.z * on.z), 1.0f, 1e-5f);
    Quaternion q = g.rotation();
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
  }
}

TEST(RandomTest, SphereSamplesFillTheVolume) {
  // Points spread through the ball, not only on its surface or around its centre.
  RandomGenerator g(5);
  int inner = 0, outer = 0;
  for (int i = 0; i < 4000; ++i) {
    Vector3 p = g.insideUnitSphere();
    float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    if (len < 0.5f) ++inner;
    // Volume grows with the cube of the radius: 0.5^3 = 1/8 and 1 - 0.9^3 = 0.271, so about 500
    // inner and 1084 outer points are due. A radius drawn evenly would give only about 400 outer
    // ones.
    if (len > 0.9f) ++outer;
  }
  // Expected shares are 1/8 and 0.271.
  EXPECT_GT(inner, 300);
  EXPECT_GT(outer, 800);
}

TEST(RandomTest, FacadeUsesTheInstalledGenerator) {
  RandomGenerator mine(1);
  Random::SetShared(&mine);
  Random::InitState(42);
  RandomGenerator reference(42);
  EXPECT_EQ(mine.state(), reference.state());
  EXPECT_EQ(Random::Range(0, 100), reference.Range(0, 100));
  EXPECT_EQ(&Random::Shared(), &mine);

  // The facade holds a pointer to a local generator, so it must be taken out before the test
  // returns.
  Random::SetShared(nullptr);
  EXPECT_NE(&Random::Shared(), &mine);
  Random::InitState(42);
  EXPECT_EQ(Random::Range(0, 100), 82);
}

}  // namespace
}  // namespace engine
