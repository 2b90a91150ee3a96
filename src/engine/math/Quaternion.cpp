/*
 * Builds, combines, interpolates and reads back rotations held as quaternions. Euler, the basis
 * conversion and the spherical blend compute in double and round to float at the end, to limit
 * error. LookRotation turns its directions into a basis, or hands over to FromToRotation, which
 * itself uses AngleAxis for opposite directions. Degenerate input such as a zero direction yields
 * identity instead of a division by zero. Rotating a vector does not normalise the quaternion, so
 * callers must supply unit length.
 */
#include "engine/math/Quaternion.h"

#include <cmath>

#include "engine/math/FloatFormat.h"

namespace engine {

namespace {

constexpr double kDegToRadD = 3.14159265358979323846 / 180.0;

struct QuatD {
  double x, y, z, w;
};

// Same product as the float operator*, kept in double so chained products round only once, in
// ToFloat.
QuatD Mul(const QuatD& a, const QuatD& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quaternion ToFloat(const QuatD& q) {
  return {static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z), static_cast<float>(q.w)};
}

// Degrees folded into [0, 360).
float Wrap360(double deg) {
  double r = std::fmod(deg, 360.0);
  if (r < 0) r += 360.0;
  float f = static_cast<float>(r);
  // A tiny negative angle such as -1e-10 becomes 359.9999999999, which rounds to 360 as a float;
  // this keeps the upper bound exclusive.
  if (f >= 360.0f) f = 0.0f;
  return f;
}

// Quaternion of an orthonormal basis given by its columns.
Quaternion FromBasis(Vector3 right, Vector3 up, Vector3 fwd) {
  const double m00 = right.x, m10 = right.y, m20 = right.z;
  const double m01 = up.x, m11 = up.y, m21 = up.z;
  const double m02 = fwd.x, m12 = fwd.y, m22 = fwd.z;
  const double trace = m00 + m11 + m22;
  QuatD q;
  // Each branch takes the root for a component that is large enough to divide by; s is four times
  // that component. Identity has trace 3, so s = 4 and w = 1. A half turn about x has trace -1 and
  // w = 0, so the next branch runs and gives s = 4, x = 1.
  if (trace > 0) {
    const double s = std::sqrt(trace + 1.0) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25 * s};
  } else if (m00 > m11 && m00 > m22) {
    const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2;
    q = {0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s};
  }
  // Removes the drift left by a basis that is only orthonormal to float precision.
  const double n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return ToFloat({q.x / n, q.y / n, q.z / n, q.w / n});
}

Vector3 AnyOrthogonal(Vector3 v) {
  // The cross product vanishes for parallel vectors. For a unit v with |x| of 0.9 or more, |y| is
  // at most about 0.44, so up is a sound partner.
  const Vector3 other = Mathf::Abs(v.x) < 0.9f ? Vector3::right() : Vector3::up();
  return Vector3::Cross(v, other).normalized();
}

}  // namespace

Quaternion Quaternion::Euler(float ex, float ey, float ez) {
  // A quaternion stores the sine and cosine of half the angle: 90 degrees about y gives y = w =
  // 0.7071.
  const double hx = ex * kDegToRadD * 0.5, hy = ey * kDegToRadD * 0.5, hz = ez * kDegToRadD * 0.5;
  const QuatD qx{std::sin(hx), 0, 0, std::cos(hx)};
  const QuatD qy{0, std::sin(hy), 0, std::cos(hy)};
  const QuatD qz{0, 0, std::sin(hz), std::cos(hz)};
  // The rightmost factor acts first, so this order is what makes z apply before x and x before y.
  // eulerAngles must be changed along with it.
  return ToFloat(Mul(Mul(qy, qx), qz));
}

Vector3 Quaternion::eulerAngles() const {
  double qx = x, qy = y, qz = z, qw = w;
  const double n = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
  if (n < 1e-30) return Vector3::zero();
  qx /= n; qy /= n; qz /= n; qw /= n;
  // The rotation matrix entries the Y * X * Z order needs.
  const double m00 = 1 - 2 * (qy * qy + qz * qz);
  const double m01 = 2 * (qx * qy - qw * qz);
  const double m02 = 2 * (qx * qz + qw * qy);
  const double m10 = 2 * (qx * qy + qw * qz);
  const double m11 = 1 - 2 * (qx * qx + qz * qz);
  const double m12 = 2 * (qy * qz - qw * qx);
  const double m22 = 1 - 2 * (qx * qx + qy * qy);
  const double sinX = -m12;
  // m10 and m11 are cos x times sin z and cos z, so their length is |cos x|. Being non-negative,
  // it limits ax to -90..90 degrees; -30 is then reported as 330.
  const double cosX = std::hypot(m10, m11);
  const double ax = std::atan2(sinX, cosX);
  double ay, az;
  if (cosX > 1e-6) {
    ay = std::atan2(m02, m22);
    az = std::atan2(m10, m11);
  } else {
    // Gimbal lock: only y - z (x = 90) or y + z (x = -90) is defined; put it all in y.
    ay = std::atan2(sinX > 0 ? m01 : -m01, m00);
    az = 0;
  }
  constexpr double kRadToDegD = 180.0 / 3.14159265358979323846;
  return {Wrap360(ax * kRadToDegD), Wrap360(ay * kRadToDegD), Wrap360(az * kRadToDegD)};
}

Quaternion Quaternion::AngleAxis(float angle, Vector3 axis) {
  const Vector3 n = axis.normalized();
  if (n == Vector3::zero()) return identity();
  const double half = angle * kDegToRadD * 0.5;
  const float s = static_cast<float>(std::sin(half));
  return {n.x * s, n.y * s, n.z * s, static_cast<float>(std::cos(half))};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
  const Quaternion q = normalized();
  // Rounding can push w just past 1, where the arc cosine is NaN.
  const float cw = Mathf::Clamp(q.w, -1.0f, 1.0f);
  angle = 2.0f * Mathf::Acos(cw) * Mathf::Rad2Deg;
  const float s = Mathf::Sqrt(1.0f - cw * cw);
  // s is the sine of the half angle. Near zero the axis is undefined, so x stands in for it.
  axis = s > 1e-6f ? Vector3(q.x / s, q.y / s, q.z / s) : Vector3::right();
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  const Vector3 f = forward.normalized();
  if (f == Vector3::zero()) return identity();
  Vector3 r = Vector3::Cross(up, f);
  if (r.sqrMagnitude() < 1e-12f) {
    // Up parallel to forward (or zero): the shortest turn from +z decides.
    return FromToRotation(Vector3::forward(), f);
  }
  r = r.normalized();
  // f and r are perpendicular unit vectors, so u needs no normalising.
  const Vector3 u = Vector3::Cross(f, r);
  return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  const Vector3 a = from.normalized();
  const Vector3 b = to.normalized();
  if (a == Vector3::zero() || b == Vector3::zero()) return identity();
  const float d = Vector3::Dot(a, b);
  if (d >= 1.0f - 1e-6f) return identity();
  // For opposite directions both the cross product and 1 + d vanish, so a half turn about some
  // perpendicular axis is used.
  if (d <= -1.0f + 1e-6f) return AngleAxis(180.0f, AnyOrthogonal(a));
  const Vector3 c = Vector3::Cross(a, b);
  // The cross product has length sin and w is 1 + cos, which after normalising is the half-angle
  // form without any trigonometry. From x to y: (0, 0, 1, 1) becomes (0, 0, 0.7071, 0.7071), 90
  // degrees about z.
  return Normalize({c.x, c.y, c.z, 1.0f + d});
}

Quaternion Quaternion::Inverse(Quaternion q) {
  const float sq = Dot(q, q);
  if (sq < Mathf::Epsilon) return identity();
  // Dividing the conjugate by the squared length also inverts quaternions that are not unit
  // length.
  return {-q.x / sq, -q.y / sq, -q.z / sq, q.w / sq};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  // q and -q are the same rotation, hence the absolute value. The dot is the cosine of half the
  // angle between them, hence the doubling below.
  const float d = Mathf::Min(Mathf::Abs(Dot(a, b)), 1.0f);
  return d > 1.0f - kEpsilon ? 0.0f : Mathf::Acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
  // Negating b keeps the rotation but picks the shorter way round.
  if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  double d = Dot(a, b);
  QuatD qb{b.x, b.y, b.z, b.w};
  if (d < 0) {
    d = -d;
    qb = {-qb.x, -qb.y, -qb.z, -qb.w};
  }
  // The sine below nears zero for close rotations, so they blend linearly. qb is already flipped
  // here.
  if (d > 0.9995) return LerpUnclamped(a, ToFloat(qb), t);
  const double theta = std::acos(d < 1 ? d : 1);
  const double s = std::sin(theta);
  const double wa = std::sin((1 - t) * theta) / s;
  const double wb = std::sin(t * theta) / s;
  return Normalize(ToFloat({wa * a.x + wb * qb.x, wa * a.y + wb * qb.y, wa * a.z + wb * qb.z, wa * a.w + wb * qb.w}));
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
  const float angle = Angle(from, to);
  // Avoids dividing by zero. Angle reports 0 below roughly 0.16 degrees, so the last small step
  // lands exactly on the target.
  if (angle == 0.0f) return to;
  // With 90 degrees to go and a limit of 30, t is 1/3.
  return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

Quaternion Quaternion::Normalize(Quaternion q) {
  const float mag = Mathf::Sqrt(Dot(q, q));
  if (mag < 1e-20f) return identity();
  return {q.x / mag, q.y / mag, q.z / mag, q.w / mag};
}

std::string Quaternion::ToString() const { return ToString(1); }

std::string Quaternion::ToString(int decimals) const {
  return "(" + FormatFixed(x, decimals) + ", " + FormatFixed(y, decimals) + ", " + FormatFixed(z, decimals) +
         ", " + FormatFixed(w, decimals) + ")";
}

Quaternion operator*(Quaternion a, Quaternion b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Expands q into its rotation matrix and applies it to v. The 1 - (yy + zz) diagonal holds only
// for a unit q.
Vector3 operator*(Quaternion q, Vector3 v) {
  const float x2 = q.x * 2, y2 = q.y * 2, z2 = q.z * 2;
  const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
  const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
  const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
  return {(1 - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
          (xy + wz) * v.x + (1 - (xx + zz)) * v.y + (yz - wx) * v.z,
          (xz - wy) * v.x + (yz + wx) * v.y + (1 - (xx + yy)) * v.z};
}

}  // namespace engine
