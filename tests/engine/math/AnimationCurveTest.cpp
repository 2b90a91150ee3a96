/*
 * Checks curve evaluation and key editing. Evaluate first maps a time outside the keys back by the
 * pre or post wrap mode, then interpolates between the two neighbouring keys from their values and
 * tangents. Editing calls keep the keys sorted by time and return the resulting index, or -1 when
 * refused.
 */
#include <gtest/gtest.h>

#include "engine/math/AnimationCurve.h"
#include "engine/math/Mathf.h"

namespace engine {
namespace {

// Both tangents are the slope, (10 - 0) / (2 - 0) = 5. The times -1 and 3 lie outside the keys and
// give the end values.
TEST(AnimationCurveTest, LinearKeysInterpolateStraight) {
  const AnimationCurve c = AnimationCurve::Linear(0, 0, 2, 10);
  ASSERT_EQ(c.length(), 2);
  EXPECT_FLOAT_EQ(c[0].outTangent, 5);
  EXPECT_FLOAT_EQ(c[1].inTangent, 5);
  struct Case {
    float t, v;
  };
  const Case cases[] = {{0, 0}, {0.5f, 2.5f}, {1, 5}, {1.5f, 7.5f}, {2, 10}, {-1, 0}, {3, 10}};
  for (const Case& k : cases) EXPECT_NEAR(c.Evaluate(k.t), k.v, 1e-5f) << k.t;
}

TEST(AnimationCurveTest, FlatTangentsEaseInAndOut) {
  // With flat tangents the Hermite segment is the smoothstep 3s^2 - 2s^3.
  AnimationCurve added;
  // Both calls return 0: the second key has the earlier time, so it goes in front and pushes the
  // first one to index 1.
  EXPECT_EQ(added.AddKey(1, 1), 0);
  EXPECT_EQ(added.AddKey(0, 0), 0);
  EXPECT_EQ(added[1].inTangent, 0.0f);
  const AnimationCurve eased = AnimationCurve::EaseInOut(0, 0, 1, 1);
  // The cast gives both list elements the same pointer type, which the deduced initializer list
  // needs because added is not const.
  for (const AnimationCurve* c : {static_cast<const AnimationCurve*>(&added), &eased}) {
    // At s = 0.25 the formula gives 3 * 0.0625 - 2 * 0.015625 = 0.15625.
    EXPECT_NEAR(c->Evaluate(0.25f), 0.15625f, 1e-6f);
    EXPECT_NEAR(c->Evaluate(0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(c->Evaluate(0.75f), 0.84375f, 1e-6f);
  }
  // A scaled segment keeps the shape: 0..4 seconds, 10..30.
  const AnimationCurve wide{Keyframe(0, 10), Keyframe(4, 30)};
  // Time 1 of 4 is again s = 0.25, so the result is 13.125.
  EXPECT_NEAR(wide.Evaluate(1), 10 + 20 * 0.15625f, 1e-4f);
}

TEST(AnimationCurveTest, WrapModes) {
  AnimationCurve c = AnimationCurve::Linear(0, 0, 2, 10);
  struct Case {
    WrapMode mode;
    float t, v;
  };
  // Between the keys the value is 5t. Loop takes -0.5 to 1.5 and so to 7.5; PingPong mirrors it to
  // 0.5 and so to 2.5. PingPong at 2.5 is on the way back, at 1.5.
  const Case cases[] = {
      {WrapMode::Clamp, 3, 10},        {WrapMode::Clamp, -1, 0},         {WrapMode::ClampForever, 9, 10},
      {WrapMode::Loop, 3, 5},          {WrapMode::Loop, -0.5f, 7.5f},    {WrapMode::Loop, 4.5f, 2.5f},
      {WrapMode::PingPong, 2.5f, 7.5f}, {WrapMode::PingPong, 3, 5},      {WrapMode::PingPong, 4.5f, 2.5f},
      {WrapMode::PingPong, -0.5f, 2.5f},
  };
  for (const Case& k : cases) {
    c.preWrapMode = k.mode;
    c.postWrapMode = k.mode;
    EXPECT_NEAR(c.Evaluate(k.t), k.v, 1e-4f) << static_cast<int>(k.mode) << " at " << k.t;
  }
  // Pre and post wrap are independent.
  c.preWrapMode = WrapMode::Clamp;
  c.postWrapMode = WrapMode::Loop;
  EXPECT_NEAR(c.Evaluate(-1), 0, 1e-5f);
  EXPECT_NEAR(c.Evaluate(2.5f), 2.5f, 1e-4f);
}

// The last two Keyframe arguments are the in and out tangents. The key values must come back
// exactly whatever the tangents are.
TEST(AnimationCurveTest, FiveKeyMotionCurve) {
  AnimationCurve c{Keyframe(0, 0, 0, 1), Keyframe(0.2614f, 0.211f, 0.5f, 0.5f), Keyframe(0.5644f, 0.241f, -0.5f, -0.5f),
                   Keyframe(0.7931f, 0.0506f, -0.6f, -0.6f), Keyframe(1, 0, 1, 0)};
  for (const Keyframe& k : c.keys()) EXPECT_NEAR(c.Evaluate(k.time), k.value, 1e-6f) << k.time;
  // Midway between keys 1 and 2, worked by hand: the mean of the values plus
  // (dt / 8) * (out1 - in2) = 0.226 + 0.303 / 8.
  EXPECT_NEAR(c.Evaluate(0.4129f), 0.263875f, 1e-4f);
  c.postWrapMode = WrapMode::Loop;
  // The keys span one second, so 1.2614 wraps to 0.2614, the time of key 1.
  EXPECT_NEAR(c.Evaluate(1.2614f), 0.211f, 1e-4f);
}

TEST(AnimationCurveTest, KeysStaySortedAndUnique) {
  AnimationCurve c{Keyframe(2, 20), Keyframe(0, 0), Keyframe(1, 10)};
  ASSERT_EQ(c.length(), 3);
  EXPECT_EQ(c[0].time, 0.0f);
  EXPECT_EQ(c[2].time, 2.0f);
  EXPECT_EQ(c.AddKey(1, 99), -1);  // a key is already there
  // The times are now 0, 1, 1.5 and 2, so the new key has index 2.
  EXPECT_EQ(c.AddKey(Keyframe(1.5f, 15, 1, 1)), 2);
  EXPECT_EQ(c[2].outTangent, 1.0f);
  // Moving the key at 0 to time 3 re-sorts it to the end, and the key at 1 becomes the first.
  EXPECT_EQ(c.MoveKey(0, Keyframe(3, 30)), 3);
  EXPECT_EQ(c[0].time, 1.0f);
  // A move onto a taken time is refused and the key stays, as is a move of an index that does not
  // exist. The four keys left here become three after the removal below.
  EXPECT_EQ(c.MoveKey(0, Keyframe(2, 0)), -1);
  EXPECT_EQ(c.MoveKey(9, Keyframe(5, 0)), -1);
  EXPECT_TRUE(c.RemoveKey(0));
  EXPECT_FALSE(c.RemoveKey(5));
  EXPECT_EQ(c.length(), 3);
  EXPECT_EQ(c.AddKey(Mathf::Infinity, 1), -1);
}

TEST(AnimationCurveTest, DegenerateCurves) {
  EXPECT_EQ(AnimationCurve().Evaluate(1), 0.0f);
  const AnimationCurve single{Keyframe(1, 7)};
  EXPECT_EQ(single.Evaluate(-5), 7.0f);
  EXPECT_EQ(single.Evaluate(50), 7.0f);
  AnimationCurve looped = AnimationCurve::Linear(0, 0, 1, 1);
  looped.postWrapMode = WrapMode::Loop;
  EXPECT_EQ(looped.Evaluate(std::nanf("")), 0.0f);
  // An infinite time cannot be wrapped into the range, so even a looping curve gives the last
  // key's value.
  EXPECT_NEAR(looped.Evaluate(Mathf::Infinity), 1.0f, 1e-6f);
  // An infinite tangent steps: the earlier key holds until the next.
  const AnimationCurve stepped{Keyframe(0, 1, 0, Mathf::Infinity), Keyframe(1, 5, Mathf::Infinity, 0)};
  EXPECT_EQ(stepped.Evaluate(0.99f), 1.0f);
  EXPECT_EQ(stepped.Evaluate(1), 5.0f);
}

}  // namespace
}  // namespace engine
