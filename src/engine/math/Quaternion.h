#pragma once

#include <string>

#include "engine/math/Vector3.h"

namespace engine {

// Rotation as a unit quaternion. Euler angles are in degrees and are applied
// z first, then x, then y (rotation = Y * X * Z).
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  // Dot above this counts as the same rotation.
  static constexpr float kEpsilon = 1e-6f;

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

  // 0 x, 1 y, 2 z, anything else w.
  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  constexpr void Set(float nx, float ny, float nz, float nw) { x = nx; y = ny; z = nz; w = nw; }

  static Quaternion Euler(float x, float y, float z);
  static Quaternion Euler(Vector3 euler) { return Euler(euler.x, euler.y, euler.z); }
  // Each angle in [0, 360). At x = 90 or 270 the turn about z is folded into y.
  Vector3 eulerAngles() const;
  void SetEulerAngles(Vector3 euler) { *this = Euler(euler); }

  // Turn of `angle` degrees about `axis`; identity for a zero axis.
  static Quaternion AngleAxis(float angle, Vector3 axis);
  void ToAngleAxis(float& angle, Vector3& axis) const;
  // +z along forward, +y as near to up as possible. Identity for a zero forward.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
  void SetLookRotation(Vector3 view, Vector3 up = Vector3::up()) { *this = LookRotation(view, up); }
  // Shortest turn taking direction from onto direction to.
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
  void SetFromToRotation(Vector3 from, Vector3 to) { *this = FromToRotation(from, to); }

  static Quaternion Inverse(Quaternion q);
  static constexpr float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  // Angle in degrees between two rotations.
  static float Angle(Quaternion a, Quaternion b);
  // Normalised linear interpolation along the shorter way; t clamped.
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);
  static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
  // Identity when the length is (near) zero.
  static Quaternion Normalize(Quaternion q);
  Quaternion normalized() const { return Normalize(*this); }
  void Normalize() { *this = Normalize(*this); }

  // "(x, y, z, w)" with one decimal each.
  std::string ToString() const;
  std::string ToString(int decimals) const;
};

Quaternion operator*(Quaternion a, Quaternion b);
Vector3 operator*(Quaternion q, Vector3 v);
// The engine's rule: the same rotation when the dot exceeds 1 - 1e-6.
constexpr bool operator==(Quaternion a, Quaternion b) { return Quaternion::Dot(a, b) > 1.0f - Quaternion::kEpsilon; }
constexpr bool operator!=(Quaternion a, Quaternion b) { return !(a == b); }

}  // namespace engine
