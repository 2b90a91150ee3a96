/*
 * Defines a float 4-vector as a plain value type, with its arithmetic inline and the longer
 * operations declared for the source file. Functions take vectors by value and return new ones;
 * only Set, Normalize, the mutable index and the compound operators change a vector in place. It
 * builds on Vector2 and Vector3, and conversions in either direction have to be written out.
 */
#pragma once

#include <string>

#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr Vector4(float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(0) {}
  // w is 0 unless given, so a caller who needs a homogeneous point must pass 1.
  explicit constexpr Vector4(Vector3 v, float w_ = 0) : x(v.x), y(v.y), z(v.z), w(w_) {}
  explicit constexpr Vector4(Vector2 v) : x(v.x), y(v.y), z(0), w(0) {}
  // Drop w (and z).
  explicit constexpr operator Vector3() const { return {x, y, z}; }
  explicit constexpr operator Vector2() const { return {x, y}; }

  // normalized() returns zero for lengths up to this value.
  static constexpr float kEpsilon = 1e-5f;

  static constexpr Vector4 zero() { return {0, 0, 0, 0}; }
  static constexpr Vector4 one() { return {1, 1, 1, 1}; }

  // 0 x, 1 y, 2 z, anything else w.
  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  // No range check: a write through index 7 or -1 lands in w.
  constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  constexpr void Set(float nx, float ny, float nz, float nw) { x = nx; y = ny; z = nz; w = nw; }

  // Avoids the square root, so it suits comparisons against a squared limit.
  constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  float magnitude() const { return Mathf::Sqrt(sqrMagnitude()); }
  Vector4 normalized() const;
  void Normalize() { *this = normalized(); }

  static constexpr float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static float Distance(Vector4 a, Vector4 b);
  static Vector4 Lerp(Vector4 a, Vector4 b, float t);
  // t is not limited: from 0 to 10, t = 1.5 gives 15 and t = -0.5 gives -5. Lerp clamps it first.
  static constexpr Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
  }
  static Vector4 MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta);
  static Vector4 Project(Vector4 a, Vector4 b);
  // Multiplies component by component, unlike Dot, which sums the products.
  static constexpr Vector4 Scale(Vector4 a, Vector4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
  static constexpr Vector4 Min(Vector4 a, Vector4 b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w)};
  }
  // Picks per component, so the result may equal neither input: (1, 5, 0, 0) and (3, 2, 0, 0) give
  // (3, 5, 0, 0).
  static constexpr Vector4 Max(Vector4 a, Vector4 b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w)};
  }

  // "(x, y, z, w)" with one decimal each.
  std::string ToString() const;
  std::string ToString(int decimals) const;
};

constexpr Vector4 operator+(Vector4 a, Vector4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
constexpr Vector4 operator-(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
constexpr Vector4 operator-(Vector4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
constexpr Vector4 operator*(Vector4 a, float d) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
constexpr Vector4 operator*(float d, Vector4 a) { return a * d; }
// The divisor is not checked; zero gives infinities or NaN by the float rules.
constexpr Vector4 operator/(Vector4 a, float d) { return {a.x / d, a.y / d, a.z / d, a.w / d}; }
constexpr Vector4& operator+=(Vector4& a, Vector4 b) { return a = a + b; }
constexpr Vector4& operator-=(Vector4& a, Vector4 b) { return a = a - b; }
constexpr Vector4& operator*=(Vector4& a, float d) { return a = a * d; }
constexpr Vector4& operator/=(Vector4& a, float d) { return a = a / d; }
// Equal when the squared distance is below 1e-10.
constexpr bool operator==(Vector4 a, Vector4 b) { return (a - b).sqrMagnitude() < 1e-10f; }
// Shares the tolerance of ==, so nearly equal vectors are not different; a NaN component makes
// this true.
constexpr bool operator!=(Vector4 a, Vector4 b) { return !(a == b); }

}  // namespace engine
