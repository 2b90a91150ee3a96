/*
 * Implements the vector operations that need a square root, trigonometry or several steps.
 * Distances are compared squared where possible, and the root is taken only when a direction is
 * needed.
 */
#include "engine/math/Vector2.h"

#include "engine/math/FloatFormat.h"

namespace engine {

Vector2 Vector2::normalized() const {
  const float mag = magnitude();
  if (mag > kEpsilon) return *this / mag;
  return zero();
}

float Vector2::Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }

Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
  const Vector2 to = target - current;
  const float sqDist = to.sqrMagnitude();
  // A negative delta fails the second test and moves away from the target. From (0, 0) to (3, 4)
  // with delta 2 the result is (1.2, 1.6).
  if (sqDist == 0 || (maxDistanceDelta >= 0 && sqDist <= maxDistanceDelta * maxDistanceDelta)) return target;
  return current + to / Mathf::Sqrt(sqDist) * maxDistanceDelta;
}

Vector2 Vector2::Reflect(Vector2 inDirection, Vector2 inNormal) {
  // Expects a unit normal: (1, -1) on normal (0, 1) gives factor 2 and result (1, 1).
  const float factor = -2.0f * Dot(inNormal, inDirection);
  return inNormal * factor + inDirection;
}

Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) {
  const float sq = v.sqrMagnitude();
  if (sq > maxLength * maxLength) return v / Mathf::Sqrt(sq) * maxLength;
  return v;
}

float Vector2::Angle(Vector2 from, Vector2 to) {
  // Rounding may exceed 1, where the arc cosine is NaN.
  const float dot = Mathf::Clamp(Dot(from.normalized(), to.normalized()), -1.0f, 1.0f);
  return Mathf::Acos(dot) * Mathf::Rad2Deg;
}

float Vector2::SignedAngle(Vector2 from, Vector2 to) {
  const float sign = Mathf::Sign(from.x * to.y - from.y * to.x);
  return Angle(from, to) * sign;
}

Vector2 Vector2::SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
  if (!(deltaTime > 0)) return current;
  // Keeps omega finite.
  smoothTime = Mathf::Max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // Approximates e^-x without calling exp: x = 1 gives 1 / 2.715 = 0.368.
  const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vector2 change = current - target;
  const Vector2 originalTo = target;
  const float maxChange = maxSpeed * smoothTime;
  const float sq = change.sqrMagnitude();
  // Limits the gap that drives the motion, and so the speed.
  if (sq > maxChange * maxChange) change = change / Mathf::Sqrt(sq) * maxChange;
  target = current - change;
  const Vector2 temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * exp;
  Vector2 output = target + (change + temp) * exp;
  // A positive dot means the step passed the target, so it snaps there and the velocity becomes
  // zero.
  if (Dot(originalTo - current, output - originalTo) > 0) {
    output = originalTo;
    currentVelocity = (output - originalTo) / deltaTime;
  }
  return output;
}

std::string Vector2::ToString() const { return ToString(1); }

std::string Vector2::ToString(int decimals) const {
  return "(" + FormatFixed(x, decimals) + ", " + FormatFixed(y, decimals) + ")";
}

}  // namespace engine
