/*
 * Checks the scalar helpers on their edge cases: rounding of halves, saturation, NaN, empty lists,
 * angle wrap and damping. The helpers are static functions without state of their own; SmoothDamp
 * keeps its velocity in a variable of the caller, which has to be passed back in on every step.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <type_traits>

#include "engine/math/Mathf.h"

namespace engine {
namespace {

TEST(MathfTest, ConstantsAreTheEngines) {
  EXPECT_EQ(Mathf::Epsilon, 1.401298e-45f);
  EXPECT_GT(Mathf::Epsilon, 0.0f);
  // Half of the smallest denormal cannot be represented and rounds to zero. This also needs
  // denormals not to be flushed to zero.
  EXPECT_EQ(Mathf::Epsilon / 2, 0.0f);  // the smallest denormal
  EXPECT_EQ(Mathf::MaxValue, FLT_MAX);
  EXPECT_EQ(Mathf::MinValue, -FLT_MAX);
  EXPECT_EQ(Mathf::Deg2Rad, 0.017453292f);
  EXPECT_EQ(Mathf::Rad2Deg, 57.29578f);
  EXPECT_TRUE(std::isinf(Mathf::Infinity) && Mathf::Infinity > 0);
  EXPECT_TRUE(std::isinf(Mathf::NegativeInfinity) && Mathf::NegativeInfinity < 0);
}

TEST(MathfTest, RoundHalvesToEven) {
  struct Case {
    float in;
    int out;
  };
  // Halves go to the even neighbour, so 1.5 and 2.5 both give 2. The case 1e7 + 1 is below 2^24,
  // so a float still holds it exactly.
  const Case cases[] = {{0.5f, 0},   {1.5f, 2},   {2.5f, 2},   {3.5f, 4},   {-0.5f, 0},  {-1.5f, -2},
                        {-2.5f, -2}, {2.49f, 2},  {2.51f, 3},  {-2.6f, -3}, {1e7f + 1, 10000001}, {0.0f, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << c.in;
    EXPECT_EQ(Mathf::Round(c.in), static_cast<float>(c.out)) << c.in;
  }
}

// Casting a float outside the int range is undefined in C++, so the helpers must settle such
// values before the cast. NaN has no nearest int and gives 0.
TEST(MathfTest, IntConversionsSaturateInsteadOfOverflowing) {
  EXPECT_EQ(Mathf::RoundToInt(1e20f), INT_MAX);
  EXPECT_EQ(Mathf::FloorToInt(-1e20f), INT_MIN);
  EXPECT_EQ(Mathf::CeilToInt(Mathf::Infinity), INT_MAX);
  EXPECT_EQ(Mathf::RoundToInt(std::nanf("")), 0);
  EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
  EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
  EXPECT_EQ(Mathf::CeilToInt(1.0001f), 2);
}

TEST(MathfTest, SignOfZeroIsOne) {
  EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
  // Negative zero compares equal to zero, so it counts as non-negative as well.
  EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(-3.0f), -1.0f);
  EXPECT_EQ(Mathf::Sign(2.0f), 1.0f);
}

TEST(MathfTest, ClampOverloadsPickByArgumentTypes) {
  static_assert(std::is_same_v<decltype(Mathf::Clamp(5, 0, 3)), int>);
  // A float value with int bounds must pick the float overload; the int one would cut off the
  // fraction of a value inside the bounds.
  static_assert(std::is_same_v<decltype(Mathf::Clamp(1.5f, 0, 1)), float>);
  EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
  EXPECT_EQ(Mathf::Clamp(1.5f, 0, 1), 1.0f);
  EXPECT_EQ(Mathf::Clamp(-1.5f, 0, 1), 0.0f);
  EXPECT_EQ(Mathf::Clamp01(0.25f), 0.25f);
  EXPECT_EQ(Mathf::Min({3.0f, -1.0f, 2.0f}), -1.0f);
  EXPECT_EQ(Mathf::Max({3.0f, -1.0f, 2.0f}), 3.0f);
  // An empty list has no minimum and yields 0.
  EXPECT_EQ(Mathf::Min({}), 0.0f);
}

TEST(MathfTest, InterpolationHelpers) {
  EXPECT_EQ(Mathf::Lerp(0, 10, 1.5f), 10.0f);
  EXPECT_EQ(Mathf::LerpUnclamped(0, 10, 1.5f), 15.0f);
  EXPECT_EQ(Mathf::InverseLerp(0, 10, 5), 0.5f);
  EXPECT_EQ(Mathf::InverseLerp(0, 10, 20), 1.0f);
  // Equal bounds would divide by zero, so the result is fixed at 0.
  EXPECT_EQ(Mathf::InverseLerp(5, 5, 3), 0.0f);
  EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.5f), 5.0f);
  // 10 * (3 * 0.0625 - 2 * 0.015625) = 1.5625.
  EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.25f), 1.5625f);
  EXPECT_EQ(Mathf::MoveTowards(0, 10, 3), 3.0f);
  // The step is a distance and its sign comes from the target. A step past the target stops on it,
  // as in the next line.
  EXPECT_EQ(Mathf::MoveTowards(0, -10, 3), -3.0f);
  EXPECT_EQ(Mathf::MoveTowards(0, 10, 20), 10.0f);
}

TEST(MathfTest, AnglesWrapTheShortWay) {
  // 350 - 10 = 340 is more than half a turn, so the short way is 340 - 360 = -20. An exact half
  // turn stays positive.
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20.0f);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20.0f);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, 180), 180.0f);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, 540), 180.0f);
  // The short way from 350 to 10 is +20 and half of it is added to the start. The result is not
  // wrapped, so it is 360 and not 0.
  EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360.0f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 5), 355.0f);
}

TEST(MathfTest, RepeatAndPingPong) {
  EXPECT_FLOAT_EQ(Mathf::Repeat(7, 3), 1.0f);
  // Unlike std::fmod, which would give -1, the result stays within 0 and the length.
  EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 3), 2.0f);
  EXPECT_FLOAT_EQ(Mathf::PingPong(1, 2), 1.0f);
  // The cycle is twice the length: 2.5 is on the way back, 4 - 2.5 = 1.5, and 5 is 1 into the next
  // cycle.
  EXPECT_FLOAT_EQ(Mathf::PingPong(2.5f, 2), 1.5f);
  EXPECT_FLOAT_EQ(Mathf::PingPong(5, 2), 1.0f);
  EXPECT_FLOAT_EQ(Mathf::PingPong(-0.5f, 2), 0.5f);
}

TEST(MathfTest, Approximately) {
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
  EXPECT_TRUE(Mathf::Approximately(0.0f, Mathf::Epsilon));
  // The tolerance grows with the values: a gap of 0.5 passes at a million, while 0.001 fails at 1.
  EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
}

TEST(MathfTest, SmoothDampFirstStepAndSettling) {
  // One step worked by hand: omega 2, x 0.2, damping 1 / 1.22108.
  float velocity = 0;
  const float first = Mathf::SmoothDamp(0, 10, velocity, 1, Mathf::Infinity, 0.1f);
  // The start is 10 short of the target, so the position is 10 - 12 / 1.22108 = 0.17264 and the
  // velocity 4 / 1.22108 = 3.27579.
  EXPECT_NEAR(first, 0.17264f, 1e-4f);
  EXPECT_NEAR(velocity, 3.27579f, 1e-4f);

  float pos = 0;
  velocity = 0;
  // 600 steps of 1/60 are ten seconds, far longer than the smooth time of 0.3.
  for (int i = 0; i < 600; ++i) {
    const float next = Mathf::SmoothDamp(pos, 10, velocity, 0.3f, Mathf::Infinity, 1.0f / 60);
    ASSERT_GE(next, pos);
    ASSERT_LE(next, 10.0f);  // never overshoots
    pos = next;
  }
  EXPECT_NEAR(pos, 10.0f, 1e-3f);
}

// A zero time step must not divide by it, so position and velocity both stay. With real time
// passing, a value at rest on its target stays there too.
TEST(MathfTest, SmoothDampWithoutTimeChangesNothing) {
  float velocity = 2;
  EXPECT_EQ(Mathf::SmoothDamp(3, 3, velocity, 0.3f, Mathf::Infinity, 0), 3.0f);
  EXPECT_EQ(velocity, 2.0f);
  velocity = 0;
  EXPECT_EQ(Mathf::SmoothDamp(3, 3, velocity, 0.3f, Mathf::Infinity, 0.02f), 3.0f);
  EXPECT_EQ(velocity, 0.0f);
}

TEST(MathfTest, SmoothDampRespectsMaxSpeed) {
  float velocity = 0;
  float pos = 0;
  // Ten steps of 0.1 make one second, so a speed of 5 covers about 5 units and the bound of 10
  // leaves room.
  for (int i = 0; i < 10; ++i) pos = Mathf::SmoothDamp(pos, 1000, velocity, 0.1f, 5, 0.1f);
  // Without the limit it would be all but there after a second.
  EXPECT_LT(pos, 10.0f);
  EXPECT_GT(pos, 0.0f);
}

TEST(MathfTest, PowersOfTwo) {
  EXPECT_TRUE(Mathf::IsPowerOfTwo(64));
  EXPECT_FALSE(Mathf::IsPowerOfTwo(0));
  EXPECT_FALSE(Mathf::IsPowerOfTwo(12));
  EXPECT_EQ(Mathf::NextPowerOfTwo(5), 8);
  EXPECT_EQ(Mathf::NextPowerOfTwo(8), 8);
  // 5 is 1 away from 4 and 3 away from 8, so it goes down; 7 goes up.
  EXPECT_EQ(Mathf::ClosestPowerOfTwo(5), 4);
  EXPECT_EQ(Mathf::ClosestPowerOfTwo(7), 8);
}

}  // namespace
}  // namespace engine
