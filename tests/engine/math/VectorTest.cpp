/*
 * Checks Vector2, Vector3 and Vector4 arithmetic together with the text form from FormatFixed. Two
 * small tolerances shape many results: a vector of very small length normalises to zero, and ==
 * accepts vectors less than about 1e-5 apart. EXPECT_EQ on vectors therefore already allows for
 * rounding, and Near serves where a test needs its own or a wider margin. SmoothDamp is the one
 * helper here that keeps state between calls, in the velocity the caller passes back in.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MathTestUtil.h"
#include "engine/math/FloatFormat.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine {
namespace {

using testing::Near;

// Each nonzero component of a unit vector halfway between two axes.
constexpr float kHalfSqrt2 = 0.70710678f;

TEST(VectorTest, CrossUsesTheComponentFormula) {
  EXPECT_EQ(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());
  EXPECT_EQ(Vector3::Cross(Vector3::up(), Vector3::right()), Vector3::back());
  EXPECT_EQ(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right());
  // By components: 2 * 6 - 3 * 5 = -3, 3 * 4 - 1 * 6 = 6 and 1 * 5 - 2 * 4 = -3.
  EXPECT_EQ(Vector3::Cross(Vector3(1, 2, 3), Vector3(4, 5, 6)), Vector3(-3, 6, -3));
  EXPECT_EQ(Vector3::Dot(Vector3(1, 2, 3), Vector3(4, 5, 6)), 32.0f);
}

TEST(VectorTest, NormalizeGivesZeroAtOrBelowTheThreshold) {
  struct Case {
    Vector3 in;
    Vector3 out;
  };
  // The rows bracket the threshold: length 2e-5 still yields a unit vector, while 8.7e-6 yields
  // zero. The fourth row shows that the length decides, not the single components.
  const Case cases[] = {
      {{3, 4, 0}, {0.6f, 0.8f, 0}},
      {{2e-5f, 0, 0}, {1, 0, 0}},
      {{1e-6f, 0, 0}, {0, 0, 0}},
      {{5e-6f, 5e-6f, 5e-6f}, {0, 0, 0}},  // length 8.7e-6
      {{0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Near(c.in.normalized(), c.out, 1e-6f));
    // Normalize works in place and must agree with normalized(), which leaves its source alone.
    Vector3 v = c.in;
    v.Normalize();
    EXPECT_TRUE(Near(v, c.out, 1e-6f));
  }
  EXPECT_EQ(Vector2(1e-6f, 0).normalized(), Vector2::zero());
  EXPECT_EQ(Vector2(0, 5).normalized(), Vector2::up());
  EXPECT_EQ(Vector4(1e-6f, 0, 0, 0).normalized(), Vector4::zero());
}

TEST(VectorTest, AngleIsUnsignedAndNinetyForAZeroVector) {
  EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::zero(), Vector3::right()), 90.0f);
  // A vector too short to have a direction is treated like zero and gives 90, the angle whose
  // cosine is 0.
  EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::right(), Vector3(1e-6f, 0, 0)), 90.0f);
  EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::right(), Vector3::up()), 90.0f);
  EXPECT_NEAR(Vector3::Angle(Vector3::right(), Vector3(1, 1, 0)), 45.0f, 1e-4f);
  EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::right(), Vector3::left()), 180.0f);
  // The dot of a vector with itself can round above 1: clamped, no NaN.
  const Vector3 v(0.1f, 0.2f, 0.3f);
  // The margin is wide because the arc cosine is steep near 1: a dot product only 6e-8 too small
  // already reads as about 0.02 degrees.
  EXPECT_NEAR(Vector3::Angle(v, v), 0.0f, 0.05f);
  EXPECT_FLOAT_EQ(Vector2::Angle(Vector2::zero(), Vector2::right()), 90.0f);
}

TEST(VectorTest, SignedAngleFollowsTheAxis) {
  // A positive turn about +y takes +z toward +x, so +x to +z is negative.
  EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::right(), Vector3::forward(), Vector3::up()), -90.0f);
  EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90.0f);
  // Reversing the axis reverses the sign; the size of the angle stays the same.
  EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::down()), -90.0f);
  // In two dimensions the positive sense is from +x toward +y.
  EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::right(), Vector2::up()), 90.0f);
  EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::up(), Vector2::right()), -90.0f);
}

// Equality within a tolerance does not chain: two steps of 9e-6 are each equal to their neighbour,
// yet the ends are 1.8e-5 apart and differ. The operators are called directly so that == and !=
// are both exercised.
TEST(VectorTest, EqualityIsSquaredDistanceBelow1em10) {
  EXPECT_TRUE(Vector3(1, 0, 0) == Vector3(1 + 1e-6f, 0, 0));
  EXPECT_TRUE(Vector3(1, 0, 0) != Vector3(1.001f, 0, 0));
  EXPECT_TRUE(Vector3(0, 0, 0) == Vector3(9e-6f, 0, 0));   // 8.1e-11
  EXPECT_FALSE(Vector3(0, 0, 0) == Vector3(1.1e-5f, 0, 0));  // 1.21e-10
  EXPECT_TRUE(Vector2(0, 0) == Vector2(9e-6f, 0));
  EXPECT_FALSE(Vector4(0, 0, 0, 0) == Vector4(0, 0, 0, 1.1e-5f));
}

TEST(VectorTest, ToStringHasOneDecimal) {
  EXPECT_EQ(Vector3(1, -2.5f, 0).ToString(), "(1.0, -2.5, 0.0)");
  EXPECT_EQ(Vector2(0.25f, 0.35f).ToString(), "(0.3, 0.4)");  // 7 digits first, halves away from zero
  // -0.04 rounds to zero and loses its minus sign. 0.95f is stored slightly below 0.95, but taking
  // 7 digits first restores 0.9500000, which rounds up to 1.0. The last value keeps only 7 digits,
  // giving 1234568.
  EXPECT_EQ(Vector3(-0.04f, 0.95f, 1234567.8f).ToString(), "(0.0, 1.0, 1234568.0)");
  EXPECT_EQ(Vector4(1, 2, 3, 4).ToString(), "(1.0, 2.0, 3.0, 4.0)");
  // The float nearest 1.005 lies just below it; the 7 digit step makes it 1.005000, so two
  // decimals give 1.01 and not 1.00.
  EXPECT_EQ(Vector3(1.005f, 0, 0).ToString(2), "(1.01, 0.00, 0.00)");
}

TEST(VectorTest, SpecialValuesAndCarries) {
  // The carry runs through the decimal point and adds a leading digit.
  EXPECT_EQ(FormatFixed(9.96f, 1), "10.0");
  EXPECT_EQ(FormatFixed(-9.96f, 1), "-10.0");
  EXPECT_EQ(FormatFixed(0.0004f, 3), "0.000");
  EXPECT_EQ(FormatFixed(0.0005f, 3), "0.001");
  EXPECT_EQ(FormatFixed(0.7f, 0), "1");
  EXPECT_EQ(FormatFixed(1e-30f, 1), "0.0");
  // Only 7 significant digits, 3402823, are kept from the largest float; zeros fill the remaining
  // places.
  EXPECT_EQ(FormatFixed(3.4028235e38f, 0), "340282300000000000000000000000000000000");
  EXPECT_EQ(FormatFixed(std::nanf(""), 1), "NaN");
  EXPECT_EQ(FormatFixed(-Mathf::Infinity, 1), "-Infinity");
}

TEST(VectorTest, LerpClampsAndLerpUnclampedDoesNot) {
  const Vector3 a(0, 0, 0), b(10, -10, 4);
  EXPECT_EQ(Vector3::Lerp(a, b, 0.5f), Vector3(5, -5, 2));
  EXPECT_EQ(Vector3::Lerp(a, b, 1.5f), b);
  EXPECT_EQ(Vector3::Lerp(a, b, -1), a);
  // The unclamped form goes past b: 10 * 1.5 = 15.
  EXPECT_EQ(Vector3::LerpUnclamped(a, b, 1.5f), Vector3(15, -15, 6));
  EXPECT_EQ(Vector2::Lerp(Vector2(0, 0), Vector2(2, 2), 3), Vector2(2, 2));
}

TEST(VectorTest, MoveTowardsStopsAtTheTarget) {
  EXPECT_EQ(Vector3::MoveTowards(Vector3::zero(), Vector3(10, 0, 0), 3), Vector3(3, 0, 0));
  // A step longer than the distance lands on the target and does not pass it.
  EXPECT_EQ(Vector3::MoveTowards(Vector3::zero(), Vector3(10, 0, 0), 20), Vector3(10, 0, 0));
  // Start and target coincide, so there is no direction to divide out; the point must come back
  // unchanged.
  EXPECT_EQ(Vector3::MoveTowards(Vector3(1, 1, 1), Vector3(1, 1, 1), 1), Vector3(1, 1, 1));
  EXPECT_EQ(Vector2::MoveTowards(Vector2::zero(), Vector2(0, 4), 1), Vector2(0, 1));
}

TEST(VectorTest, ProjectionsAndReflection) {
  // The length of the second vector cancels: the dot is 5, divided by the squared length 25 and
  // multiplied by 5 gives 1.
  EXPECT_EQ(Vector3::Project(Vector3(1, 1, 0), Vector3(5, 0, 0)), Vector3(1, 0, 0));
  EXPECT_EQ(Vector3::Project(Vector3(1, 1, 0), Vector3::zero()), Vector3::zero());
  EXPECT_EQ(Vector3::ProjectOnPlane(Vector3(1, 1, 0), Vector3(0, 3, 0)), Vector3(1, 0, 0));
  // A zero normal defines no plane, so nothing is removed. This fits Project, which returns zero
  // for the same input.
  EXPECT_EQ(Vector3::ProjectOnPlane(Vector3(1, 1, 0), Vector3::zero()), Vector3(1, 1, 0));
  EXPECT_EQ(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up()), Vector3(1, 1, 0));
  EXPECT_EQ(Vector2::Reflect(Vector2(1, -1), Vector2::up()), Vector2(1, 1));
}

TEST(VectorTest, ComponentWiseHelpers) {
  EXPECT_EQ(Vector3::Scale(Vector3(1, 2, 3), Vector3(2, 0, -1)), Vector3(2, 0, -3));
  EXPECT_EQ(Vector3::Min(Vector3(1, 5, -3), Vector3(2, 0, -1)), Vector3(1, 0, -3));
  EXPECT_EQ(Vector3::Max(Vector3(1, 5, -3), Vector3(2, 0, -1)), Vector3(2, 5, -1));
  EXPECT_EQ(Vector3::ClampMagnitude(Vector3(0, 10, 0), 2), Vector3(0, 2, 0));
  EXPECT_FLOAT_EQ(Vector3::Distance(Vector3(1, 2, 3), Vector3(4, 6, 3)), 5.0f);
  // Per component: 2 - 0.5 = 1.5, 4 - 0.5 = 3.5 and 6 - 0.5 = 5.5.
  EXPECT_EQ(2.0f * Vector3(1, 2, 3) - Vector3(1, 1, 1) / 2.0f, Vector3(1.5f, 3.5f, 5.5f));
  EXPECT_EQ(-Vector3(1, -2, 3), Vector3(-1, 2, -3));
  EXPECT_EQ(static_cast<Vector2>(Vector3(1, 2, 3)), Vector2(1, 2));
  EXPECT_EQ(Vector3(Vector2(1, 2)), Vector3(1, 2, 0));
}

TEST(VectorTest, SlerpTurnsDirectionAndBlendsLength) {
  EXPECT_TRUE(Near(Vector3::Slerp(Vector3::right(), Vector3::forward(), 0.5f), Vector3(kHalfSqrt2, 0, kHalfSqrt2)));
  // Length and direction are blended separately: halfway between 2 and 4 is 3, pointing 45 degrees
  // between the axes. A straight lerp would give (1, 0, 2).
  EXPECT_TRUE(Near(Vector3::Slerp(Vector3(2, 0, 0), Vector3(0, 0, 4), 0.5f),
                   Vector3(3 * kHalfSqrt2, 0, 3 * kHalfSqrt2)));
  EXPECT_TRUE(Near(Vector3::Slerp(Vector3::right(), Vector3::forward(), 2), Vector3::forward()));
  // Opposite directions still turn through 180 degrees, keeping unit length.
  const Vector3 mid = Vector3::Slerp(Vector3::right(), Vector3::left(), 0.5f);
  EXPECT_NEAR(mid.magnitude(), 1.0f, 1e-5f);
  // Many half turns join opposite vectors, so the midpoint is only required to be perpendicular
  // and not to lie along a certain axis.
  EXPECT_NEAR(Vector3::Dot(mid, Vector3::right()), 0.0f, 1e-5f);
}

TEST(VectorTest, RotateTowardsLimitsAngleAndLength) {
  // The angle limit is in radians, unlike the degrees Angle returns. Here the turn covers 45 of
  // the 90 degrees and the length grows by at most 1, from 1 to 2, short of the target's 3.
  const Vector3 r = Vector3::RotateTowards(Vector3::right(), Vector3(0, 0, 3), Mathf::PI / 4, 1);
  EXPECT_TRUE(Near(r, Vector3(2 * kHalfSqrt2, 0, 2 * kHalfSqrt2)));
  EXPECT_TRUE(Near(Vector3::RotateTowards(Vector3::right(), Vector3(0, 0, 3), 10, 10), Vector3(0, 0, 3)));
}

TEST(VectorTest, SmoothDampReachesTargetWithoutOvershoot) {
  Vector3 velocity;
  // A single step from rest, with no speed limit, fixes both outputs: the new position and the
  // velocity the next call builds on.
  const Vector3 first = Vector3::SmoothDamp(Vector3::zero(), Vector3(10, 0, 0), velocity, 1, Mathf::Infinity, 0.1f);
  EXPECT_TRUE(Near(first, Vector3(0.17264f, 0, 0)));
  EXPECT_TRUE(Near(velocity, Vector3(3.27579f, 0, 0)));

  Vector3 pos(0, 0, 0);
  const Vector3 target(3, -4, 12);
  // Clears the velocity left by the first step, so that the run below also starts from rest.
  velocity = Vector3::zero();
  // 600 steps of 1/60 second make 10 seconds, 40 times the smoothing time.
  for (int i = 0; i < 600; ++i) {
    pos = Vector3::SmoothDamp(pos, target, velocity, 0.25f, Mathf::Infinity, 1.0f / 60);
    // The target lies at distance 13, since 9 + 16 + 144 = 169. Starting at the origin, a position
    // farther out than that would have overshot.
    ASSERT_LE(Vector3::Distance(Vector3::zero(), pos), 13.0f + 1e-4f);
  }
  EXPECT_TRUE(Near(pos, target, 1e-3f));

  velocity = Vector3(1, 1, 1);
  // A time step of zero must change neither position nor velocity; dividing by it would spoil
  // both.
  EXPECT_EQ(Vector3::SmoothDamp(pos, Vector3::zero(), velocity, 0.25f, Mathf::Infinity, 0), pos);
  EXPECT_EQ(velocity, Vector3(1, 1, 1));
}

TEST(VectorTest, Basics) {
  EXPECT_FLOAT_EQ(Vector4::Dot(Vector4(1, 2, 3, 4), Vector4(1, 1, 1, 1)), 10.0f);
  EXPECT_FLOAT_EQ(Vector4(1, 1, 1, 1).magnitude(), 2.0f);
  EXPECT_EQ(Vector4::Lerp(Vector4::zero(), Vector4::one(), 2), Vector4::one());
  // The conversion drops w and does not divide by it.
  EXPECT_EQ(static_cast<Vector3>(Vector4(1, 2, 3, 4)), Vector3(1, 2, 3));
  EXPECT_EQ(Vector4(Vector3(1, 2, 3), 1), Vector4(1, 2, 3, 1));
}

}  // namespace
}  // namespace engine
