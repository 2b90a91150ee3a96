/*
 * Fixes the rotation conventions of Quaternion as concrete numbers: angles in degrees, Euler turns
 * applied z, then x, then y, and products that apply the right operand first. The tests are
 * independent and share only one constant. Where possible they turn a known vector and look at
 * where it lands. Where a quaternion and its negation would both be right answers they use
 * SameRotation, because the class's own == tells the two apart. Degenerate input such as zero
 * vectors, opposite directions and gimbal lock is checked beside the ordinary cases.
 */
#include <gtest/gtest.h>

#include "MathTestUtil.h"
#include "engine/math/Quaternion.h"

namespace engine {
namespace {

using testing::Near;
using testing::SameRotation;

// Half the square root of two: the sine and cosine of 45 degrees. It is y and w in a 90 degree
// turn about +y, since a quaternion holds half the angle, and also x and y of the unit vector
// along (1, 1, 0).
constexpr float kHalfSqrt2 = 0.70710678f;

TEST(QuaternionTest, EulerTurnsAsTheEngine) {
  struct Case {
    Vector3 euler;
    Vector3 in;
    Vector3 out;
  };
  // The mixed rows tell the turn orders apart. For {90, 0, 90} on +x, the z turn gives +y and the
  // x turn then takes +y to +z; with x first, +x would stay put and end at +y.
  const Case cases[] = {
      {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},   // +z toward +x about +y
      {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},  // +z toward -y about +x
      {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},   // +x toward +y about +z
      {{0, 180, 0}, {1, 0, 0}, {-1, 0, 0}},
      // z first, then x, then y:
      {{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},
      {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},
      {{90, 90, 0}, {0, 0, 1}, {0, -1, 0}},
      {{90, 90, 0}, {0, 1, 0}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.in, c.out)) << c.euler.ToString();
  }
  // The three-float and the Vector3 overloads must build the same quaternion, sign included.
  EXPECT_EQ(Quaternion::Euler(0, 90, 0), Quaternion::Euler(Vector3(0, 90, 0)));
}

TEST(QuaternionTest, EulerAnglesReadBackInZeroTo360) {
  struct Case {
    Vector3 in;
    Vector3 out;
  };
  // For {120, 0, 0} the pitch becomes 180 - 120 = 60 and y and z each gain a half turn. In the
  // locked rows y is 30 - 45 = -15, read as 345, and 30 + 45 = 75.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{30, 45, 60}, {30, 45, 60}},
      {{10, 200, 350}, {10, 200, 350}},
      {{-30, -45, -60}, {330, 315, 300}},
      {{89, 10, 20}, {89, 10, 20}},
      {{271, 30, 40}, {271, 30, 40}},
      {{0, 360, 0}, {0, 0, 0}},
      {{0, 720 + 15, 0}, {0, 15, 0}},
      // x beyond 90 reads back as the equal rotation with x in range.
      {{120, 0, 0}, {60, 180, 180}},
      // Gimbal lock: z folds into y (y - z at +90, y + z at -90).
      {{90, 30, 45}, {90, 345, 0}},
      {{-90, 30, 45}, {270, 75, 0}},
      {{90, 0, 0}, {90, 0, 0}},
  };
  for (const Case& c : cases) {
    const Vector3 e = Quaternion::Euler(c.in).eulerAngles();
    EXPECT_TRUE(Near(e, c.out, 2e-3f)) << c.in.ToString();
    for (int i = 0; i < 3; ++i) {
      // The range is half open. A tiny negative angle plus 360 can round to exactly 360.0f, which
      // the strict upper bound rejects.
      EXPECT_GE(e[i], 0.0f);
      EXPECT_LT(e[i], 360.0f);
    }
    // The angles may differ from the input, as with 120 read back as 60, 180, 180, so the rebuilt
    // rotation is compared as well.
    EXPECT_TRUE(SameRotation(Quaternion::Euler(e), Quaternion::Euler(c.in))) << c.in.ToString();
  }
}

TEST(QuaternionTest, EulerAnglesNearGimbalLockStillRebuildTheRotation) {
  // Pitches just short of and just past the pole on both sides; 269.995 is -90.005, slightly
  // beyond straight up.
  const Vector3 table[] = {{89.9f, 30, 45}, {89.99f, 30, 45}, {-89.99f, 200, 10}, {90.01f, 5, 300},
                           {269.995f, 123, 45}, {89.999f, 0, 0}};
  for (const Vector3& in : table) {
    const Quaternion q = Quaternion::Euler(in);
    const Vector3 e = q.eulerAngles();
    // Near the pole y and z can trade against each other with hardly any change in the rotation,
    // so the rebuilt rotation is compared instead of those two angles.
    EXPECT_TRUE(SameRotation(Quaternion::Euler(e), q)) << in.ToString(3) << " -> " << e.ToString(4);
    // The pitch itself is well defined there.
    const float pitch = in.x > 180 ? in.x - 360 : in.x;
    const float gotPitch = e.x > 180 ? e.x - 360 : e.x;
    // A pitch past the pole folds back: 90.01 is expected as 180 - 90.01 = 89.99, and 269.995
    // becomes -90.005 and then 89.995. Only magnitudes are compared here.
    EXPECT_NEAR(Mathf::Abs(gotPitch), Mathf::Abs(pitch) > 90 ? 180 - Mathf::Abs(pitch) : Mathf::Abs(pitch), 0.01f);
  }
}

TEST(QuaternionTest, LookRotationPointsZAlongForward) {
  EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::right()).eulerAngles(), Vector3(0, 90, 0)));
  EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3(1, 0, 1)).eulerAngles(), Vector3(0, 45, 0)));
  // A forward that dips toward -y gives a positive pitch, because a positive turn about +x takes
  // +z toward -y.
  EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3(0, -1, 1)).eulerAngles(), Vector3(45, 0, 0)));
  EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::back()).eulerAngles(), Vector3(0, 180, 0)));
  EXPECT_EQ(Quaternion::LookRotation(Vector3::forward()), Quaternion::identity());

  // Up bends +y; here +y goes to +x, a -90 turn about z.
  const Quaternion rolled = Quaternion::LookRotation(Vector3::forward(), Vector3::right());
  EXPECT_TRUE(Near(rolled * Vector3::up(), Vector3::right()));
  EXPECT_TRUE(Near(rolled.eulerAngles(), Vector3(0, 0, 270)));

  // +y is kept as near to up as possible for a tilted forward.
  const Vector3 fwd(3, 4, 5);
  const Quaternion q = Quaternion::LookRotation(fwd);
  EXPECT_TRUE(Near(q * Vector3::forward(), fwd.normalized()));
  // A level +x axis means the result has no roll.
  EXPECT_NEAR((q * Vector3::right()).y, 0.0f, 1e-5f);
  // Zero roll alone would also allow an upside-down result, so +y must point upward too.
  EXPECT_GT((q * Vector3::up()).y, 0.0f);
}

TEST(QuaternionTest, LookRotationDegenerateInputs) {
  EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
  // A forward of length 1e-7 counts as zero and gives identity instead of being scaled up to a
  // direction.
  EXPECT_EQ(Quaternion::LookRotation(Vector3(1e-7f, 0, 0)), Quaternion::identity());
  // Forward parallel to up: still a valid turn onto forward.
  const Quaternion up = Quaternion::LookRotation(Vector3::up());
  EXPECT_TRUE(Near(up * Vector3::forward(), Vector3::up()));
  // With forward along up, their cross product vanishes and gives no side axis. A dot of 1 with
  // itself shows that the result is still a unit quaternion.
  EXPECT_NEAR(Quaternion::Dot(up, up), 1.0f, 1e-5f);
  const Quaternion down = Quaternion::LookRotation(Vector3(0, -2, 0), Vector3::zero());
  EXPECT_TRUE(Near(down * Vector3::forward(), Vector3::down()));
}

TEST(QuaternionTest, AngleAxisAndBack) {
  EXPECT_EQ(Quaternion::AngleAxis(90, Vector3::up()), Quaternion::Euler(0, 90, 0));
  // The axis need not be unit length: (0, 5, 0) turns just as +y does, while a zero axis gives
  // identity.
  EXPECT_EQ(Quaternion::AngleAxis(90, Vector3(0, 5, 0)), Quaternion::Euler(0, 90, 0));
  EXPECT_EQ(Quaternion::AngleAxis(90, Vector3::zero()), Quaternion::identity());
  float angle = 0;
  Vector3 axis;
  Quaternion::AngleAxis(60, Vector3(1, 1, 0)).ToAngleAxis(angle, axis);
  EXPECT_NEAR(angle, 60.0f, 1e-3f);
  EXPECT_TRUE(Near(axis, Vector3(kHalfSqrt2, kHalfSqrt2, 0)));
}

TEST(QuaternionTest, FromToRotation) {
  EXPECT_TRUE(Near(Quaternion::FromToRotation(Vector3::right(), Vector3::up()) * Vector3::right(), Vector3::up()));
  EXPECT_TRUE(Near(Quaternion::FromToRotation(Vector3(2, 0, 0), Vector3(0, 0, 3)) * Vector3::right(),
                   Vector3::forward()));
  // Opposite vectors have no unique turning axis, so the test checks only where forward lands, not
  // which axis was chosen.
  EXPECT_TRUE(Near(Quaternion::FromToRotation(Vector3::forward(), Vector3::back()) * Vector3::forward(),
                   Vector3::back()));
  EXPECT_EQ(Quaternion::FromToRotation(Vector3::up(), Vector3::up()), Quaternion::identity());
  EXPECT_EQ(Quaternion::FromToRotation(Vector3::zero(), Vector3::up()), Quaternion::identity());
}

TEST(QuaternionTest, ProductAppliesRightOperandFirst) {
  const Quaternion yaw = Quaternion::Euler(0, 90, 0);
  const Quaternion pitch = Quaternion::Euler(90, 0, 0);
  // pitch first: +z -> -y, then yaw leaves it.
  EXPECT_TRUE(Near((yaw * pitch) * Vector3::forward(), Vector3::down()));
  // yaw first: +z -> +x, then pitch leaves it.
  EXPECT_TRUE(Near((pitch * yaw) * Vector3::forward(), Vector3::right()));
  // Euler applies x before y, so it equals yaw * pitch and not pitch * yaw.
  EXPECT_EQ(yaw * pitch, Quaternion::Euler(90, 90, 0));
}

TEST(QuaternionTest, InverseUndoes) {
  const Quaternion q = Quaternion::Euler(12, 34, 56);
  EXPECT_EQ(q * Quaternion::Inverse(q), Quaternion::identity());
  const Vector3 v(1, -2, 3);
  EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * v), v));
}

TEST(QuaternionTest, AngleAndDot) {
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 90, 0)), 90.0f, 1e-3f);
  // 10 and 350 degrees are 20 apart across the wrap, not 340.
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 350, 0)), 20.0f, 1e-3f);
  const Quaternion q = Quaternion::Euler(10, 20, 30);
  const Quaternion neg(-q.x, -q.y, -q.z, -q.w);
  // Negating all four components leaves the rotation unchanged, so the angle must be exactly zero
  // although the dot product is -1.
  EXPECT_EQ(Quaternion::Angle(q, neg), 0.0f);
  EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-6f);
  // The engine's == is a plain dot test: the negated quaternion is not equal.
  EXPECT_TRUE(q != neg);
  EXPECT_TRUE(q == q);
}

TEST(QuaternionTest, LerpIsNormalisedClampedAndShortest) {
  const Quaternion a = Quaternion::identity();
  const Quaternion b = Quaternion::Euler(0, 90, 0);
  EXPECT_EQ(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0));
  EXPECT_EQ(Quaternion::Lerp(a, b, 2), b);
  EXPECT_EQ(Quaternion::Lerp(a, b, -1), a);
  const Quaternion negB(-b.x, -b.y, -b.z, -b.w);
  // The dot of a and negB is about -0.707, so Lerp has to flip one sign to take the short way and
  // still reach 45 degrees.
  EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, negB, 0.5f), Quaternion::Euler(0, 45, 0)));
  // Small per-frame factors still give a unit quaternion.
  const Quaternion step = Quaternion::Lerp(a, b, 0.1f);
  // Blending the components alone gives y 0.0707 and w 0.9707, whose squares sum to about 0.947;
  // normalising brings that back to 1.
  EXPECT_NEAR(Quaternion::Dot(step, step), 1.0f, 1e-6f);
}

TEST(QuaternionTest, SlerpAndRotateTowards) {
  const Quaternion a = Quaternion::identity();
  const Quaternion b = Quaternion::Euler(0, 90, 0);
  // Slerp advances the angle evenly: a quarter of 90 is 22.5 degrees.
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.25f), Quaternion::Euler(0, 22.5f, 0)));
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 3), b));
  EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, Quaternion::Euler(0, 10, 0), 2), Quaternion::Euler(0, 20, 0)));
  EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 30), Quaternion::Euler(0, 30, 0)));
  // A step of 120 exceeds the 90 degrees left, so the turn stops at b.
  EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 120), b));
}

TEST(QuaternionTest, NormalizeAndToString) {
  // A zero quaternion has no length to divide by and normalises to identity.
  EXPECT_EQ(Quaternion(0, 0, 0, 0).normalized(), Quaternion::identity());
  const Quaternion n = Quaternion(0, 2, 0, 2).normalized();
  EXPECT_NEAR(n.y, kHalfSqrt2, 1e-6f);
  EXPECT_EQ(Quaternion::Euler(0, 90, 0).ToString(), "(0.0, 0.7, 0.0, 0.7)");
  EXPECT_EQ(Quaternion::identity().ToString(), "(0.0, 0.0, 0.0, 1.0)");
}

}  // namespace
}  // namespace engine
