/*
 * Gives the math tests comparisons with a tolerance that return an AssertionResult, so a failing
 * EXPECT_TRUE prints both values instead of just "false".
 */
#pragma once

#include <gtest/gtest.h>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine::testing {

// The tolerance applies to each component, not to the distance. A NaN component fails, since no
// comparison with NaN is true.
inline ::testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tol = 1e-4f) {
  const Vector3 d = actual - expected;
  if (Mathf::Abs(d.x) <= tol && Mathf::Abs(d.y) <= tol && Mathf::Abs(d.z) <= tol) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << actual.ToString(5) << " is not " << expected.ToString(5);
}

// Same rotation (q and -q count as equal).
inline ::testing::AssertionResult SameRotation(Quaternion actual, Quaternion expected, float tolDeg = 0.01f) {
  const float angle = Quaternion::Angle(actual, expected);
  if (angle <= tolDeg) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual.ToString(6) << " is " << angle << " degrees from "
                                       << expected.ToString(6);
}

}  // namespace engine::testing
