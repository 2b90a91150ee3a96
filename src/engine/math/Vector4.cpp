#include "engine/math/Vector4.h"

#include "engine/math/FloatFormat.h"

namespace engine {

Vector4 Vector4::normalized() const {
  const float mag = magnitude();
  if (mag > kEpsilon) return *this / mag;
  return zero();
}

float Vector4::Distance(Vector4 a, Vector4 b) { return (a - b).magnitude(); }

Vector4 Vector4::Lerp(Vector4 a, Vector4 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vector4 Vector4::MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta) {
  const Vector4 to = target - current;
  const float sqDist = to.sqrMagnitude();
  // Landing exactly on target also avoids dividing by a zero distance; a negative delta moves away
  // from it.
  if (sqDist == 0 || (maxDistanceDelta >= 0 && sqDist <= maxDistanceDelta * maxDistanceDelta)) return target;
  return current + to / Mathf::Sqrt(sqDist) * maxDistanceDelta;
}

Vector4 Vector4::Project(Vector4 a, Vector4 b) {
  const float sq = Dot(b, b);
  // A b too short to give a direction yields zero instead of a division by almost nothing.
  if (sq < Mathf::Epsilon) return zero();
  return b * (Dot(a, b) / sq);
}

std::string Vector4::ToString() const { return ToString(1); }

std::string Vector4::ToString(int decimals) const {
  return "(" + FormatFixed(x, decimals) + ", " + FormatFixed(y, decimals) + ", " + FormatFixed(z, decimals) +
         ", " + FormatFixed(w, decimals) + ")";
}

}  // namespace engine
