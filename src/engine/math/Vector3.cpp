/*
 * Computes the 3-vector operations that stay out of line: normalising, interpolating, stepping
 * towards a target, projecting, measuring angles, damping and formatting. The spherical functions
 * split their inputs into length and unit direction, get the turn between them from
 * AxisAngleBetween, apply part of it with RotateAbout and scale the result back. Inputs too short
 * to have a direction are handled apart, before any division by their length. No state is kept
 * between calls: SmoothDamp's velocity belongs to the caller, who passes the same variable each
 * time.
 */
#include "engine/math/Vector3.h"

#include "engine/math/FloatFormat.h"

namespace engine {

namespace {

// Rodrigues' rotation of v about the unit axis k.
Vector3 RotateAbout(Vector3 v, Vector3 k, float radians) {
  const float c = Mathf::Cos(radians);
  const float s = Mathf::Sin(radians);
  return v * c + Vector3::Cross(k, v) * s + k * (Vector3::Dot(k, v) * (1 - c));
}

// A unit vector orthogonal to the unit vector v.
Vector3 AnyOrthogonal(Vector3 v) {
  // The x axis serves unless v lies close to it, as the cross product of near-parallel vectors
  // vanishes: (1, 0, 0) takes up instead.
  const Vector3 other = Mathf::Abs(v.x) < 0.9f ? Vector3::right() : Vector3::up();
  return Vector3::Cross(v, other).normalized();
}

// Unit axis and angle turning unit a onto unit b (axis arbitrary when opposite).
float AxisAngleBetween(Vector3 a, Vector3 b, Vector3& axis) {
  // Rounding can push the dot of two unit vectors just past 1, where Acos would give NaN.
  const float dot = Mathf::Clamp(Vector3::Dot(a, b), -1.0f, 1.0f);
  const float angle = Mathf::Acos(dot);
  axis = Vector3::Cross(a, b);
  // Parallel or opposite inputs have no usable cross product; dividing by its length would blow
  // up.
  if (axis.sqrMagnitude() < 1e-12f) {
    axis = AnyOrthogonal(a);
  } else {
    axis = axis / axis.magnitude();
  }
  return angle;
}

}  // namespace

Vector3 Vector3::normalized() const {
  const float mag = magnitude();
  // A NaN length fails this test too and gives zero.
  if (mag > kEpsilon) return *this / mag;
  return zero();
}

float Vector3::Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }

Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

// Turns and rescales separately: (2, 0, 0) to (0, 4, 0) at t = 0.5 turns 45 of 90 degrees with
// length 3, giving about (2.12, 2.12, 0).
Vector3 Vector3::SlerpUnclamped(Vector3 a, Vector3 b, float t) {
  const float ma = a.magnitude();
  const float mb = b.magnitude();
  if (ma <= kEpsilon || mb <= kEpsilon) return LerpUnclamped(a, b, t);
  Vector3 axis;
  const float angle = AxisAngleBetween(a / ma, b / mb, axis);
  const Vector3 dir = RotateAbout(a / ma, axis, angle * t);
  return dir * (ma + (mb - ma) * t);
}

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
  const Vector3 to = target - current;
  const float sqDist = to.sqrMagnitude();
  // Returning target itself makes arrival exact and keeps a zero distance out of the division. A
  // negative delta skips the arrival test and moves away from target.
  if (sqDist == 0 || (maxDistanceDelta >= 0 && sqDist <= maxDistanceDelta * maxDistanceDelta)) return target;
  return current + to / Mathf::Sqrt(sqDist) * maxDistanceDelta;
}

Vector3 Vector3::RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta, float maxMagnitudeDelta) {
  const float ma = current.magnitude();
  const float mb = target.magnitude();
  if (ma <= kEpsilon || mb <= kEpsilon) return MoveTowards(current, target, maxMagnitudeDelta);
  Vector3 axis;
  const float angle = AxisAngleBetween(current / ma, target / mb, axis);
  // The smaller of the two stops the turn at target's direction.
  const float step = Mathf::Min(angle, maxRadiansDelta);
  const Vector3 dir = RotateAbout(current / ma, axis, step);
  return dir * Mathf::MoveTowards(ma, mb, maxMagnitudeDelta);
}

Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
  const float sq = Dot(onNormal, onNormal);
  if (sq < Mathf::Epsilon) return zero();
  // Dividing by the squared length lets onNormal have any length: (3, 4, 0) on (2, 0, 0) gives 6 /
  // 4 = 1.5, so (3, 0, 0).
  return onNormal * (Dot(v, onNormal) / sq);
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
  const float sq = Dot(planeNormal, planeNormal);
  if (sq < Mathf::Epsilon) return v;
  return v - planeNormal * (Dot(v, planeNormal) / sq);
}

// inNormal must be unit length, as it is not normalised here: (1, -1, 0) off (0, 1, 0) gives (1,
// 1, 0).
Vector3 Vector3::Reflect(Vector3 inDirection, Vector3 inNormal) {
  return inNormal * (-2.0f * Dot(inNormal, inDirection)) + inDirection;
}

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
  const float sq = v.sqrMagnitude();
  if (sq > maxLength * maxLength) return v / Mathf::Sqrt(sq) * maxLength;
  return v;
}

float Vector3::Angle(Vector3 from, Vector3 to) {
  const float dot = Mathf::Clamp(Dot(from.normalized(), to.normalized()), -1.0f, 1.0f);
  return Mathf::Acos(dot) * Mathf::Rad2Deg;
}

// From forward to right about up, the cross product is up, so the result is +90.
float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
  return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

void Vector3::OrthoNormalize(Vector3& normal, Vector3& tangent) {
  // The normal is settled first because the tangent is projected against it; a tangent parallel to
  // it projects to zero and is replaced below.
  normal = normal.normalized();
  if (normal == zero()) normal = forward();
  tangent = ProjectOnPlane(tangent, normal).normalized();
  if (tangent == zero()) tangent = AnyOrthogonal(normal);
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
  // With no time passing the overshoot guard below would divide by zero.
  if (!(deltaTime > 0)) return current;
  smoothTime = Mathf::Max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // Approximates e^-x without calling an exponential: x = 0.4 gives 1 / 1.4918 = 0.670.
  const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vector3 change = current - target;
  const Vector3 originalTo = target;
  // Limiting the remaining distance is what limits the speed; target is then shifted to match, so
  // the real one is kept in originalTo.
  const float maxChange = maxSpeed * smoothTime;
  const float sq = change.sqrMagnitude();
  if (sq > maxChange * maxChange) change = change / Mathf::Sqrt(sq) * maxChange;
  target = current - change;
  const Vector3 temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * exp;
  Vector3 output = target + (change + temp) * exp;
  // Never overshoot the target.
  if (Dot(originalTo - current, output - originalTo) > 0) {
    output = originalTo;
    // output equals originalTo here, so the velocity becomes zero.
    currentVelocity = (output - originalTo) / deltaTime;
  }
  return output;
}

std::string Vector3::ToString() const { return ToString(1); }

std::string Vector3::ToString(int decimals) const {
  return "(" + FormatFixed(x, decimals) + ", " + FormatFixed(y, decimals) + ", " + FormatFixed(z, decimals) + ")";
}

}  // namespace engine
