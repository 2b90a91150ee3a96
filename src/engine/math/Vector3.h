#pragma once

#include <string>

#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"

namespace engine {

// Float32 3-vector in the engine's left-handed, y-up space (+z forward).
struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0) {}
  explicit constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
  // Drops z.
  explicit constexpr operator Vector2() const { return {x, y}; }

  // Below this length a vector normalises to zero.
  static constexpr float kEpsilon = 1e-5f;
  static constexpr float kEpsilonNormalSqrt = 1e-15f;

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }
  static constexpr Vector3 positiveInfinity() { return {Mathf::Infinity, Mathf::Infinity, Mathf::Infinity}; }
  static constexpr Vector3 negativeInfinity() {
    return {Mathf::NegativeInfinity, Mathf::NegativeInfinity, Mathf::NegativeInfinity};
  }

  // 0 is x, 1 is y, anything else z.
  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  constexpr void Set(float nx, float ny, float nz) { x = nx; y = ny; z = nz; }

  constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return Mathf::Sqrt(sqrMagnitude()); }
  // The zero vector when the length is 1e-5 or less.
  Vector3 normalized() const;
  void Normalize() { *this = normalized(); }

  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Component formula: Cross(right, up) = forward.
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Magnitude(Vector3 v) { return v.magnitude(); }
  static constexpr float SqrMagnitude(Vector3 v) { return v.sqrMagnitude(); }
  static Vector3 Normalize(Vector3 v) { return v.normalized(); }
  static float Distance(Vector3 a, Vector3 b);
  static Vector3 Lerp(Vector3 a, Vector3 b, float t);
  static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  // Spherical interpolation of direction, linear of length; t clamped.
  static Vector3 Slerp(Vector3 a, Vector3 b, float t);
  static Vector3 SlerpUnclamped(Vector3 a, Vector3 b, float t);
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
  // Turns the direction by at most maxRadiansDelta and moves the length by at
  // most maxMagnitudeDelta.
  static Vector3 RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta, float maxMagnitudeDelta);
  static Vector3 Project(Vector3 v, Vector3 onNormal);
  static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal);
  static Vector3 Reflect(Vector3 inDirection, Vector3 inNormal);
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  void Scale(Vector3 s) { *this = Scale(*this, s); }
  static constexpr Vector3 Min(Vector3 a, Vector3 b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
  }
  static constexpr Vector3 Max(Vector3 a, Vector3 b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
  }
  static Vector3 ClampMagnitude(Vector3 v, float maxLength);
  // Unsigned angle in degrees from the clamped dot of the normalised vectors;
  // a (near) zero vector normalises to zero and so gives 90.
  static float Angle(Vector3 from, Vector3 to);
  // Angle signed by which side of `axis` the turn from -> to lies (0 counts positive).
  static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
  // Makes normal unit length and tangent unit length and orthogonal to it.
  static void OrthoNormalize(Vector3& normal, Vector3& tangent);
  static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);

  // "(x, y, z)" with one decimal each.
  std::string ToString() const;
  std::string ToString(int decimals) const;
};

constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
constexpr Vector3 operator*(Vector3 a, float d) { return {a.x * d, a.y * d, a.z * d}; }
constexpr Vector3 operator*(float d, Vector3 a) { return {a.x * d, a.y * d, a.z * d}; }
constexpr Vector3 operator/(Vector3 a, float d) { return {a.x / d, a.y / d, a.z / d}; }
constexpr Vector3& operator+=(Vector3& a, Vector3 b) { return a = a + b; }
constexpr Vector3& operator-=(Vector3& a, Vector3 b) { return a = a - b; }
constexpr Vector3& operator*=(Vector3& a, float d) { return a = a * d; }
constexpr Vector3& operator/=(Vector3& a, float d) { return a = a / d; }
// Equal when the squared distance is below 1e-10.
constexpr bool operator==(Vector3 a, Vector3 b) { return (a - b).sqrMagnitude() < 1e-10f; }
constexpr bool operator!=(Vector3 a, Vector3 b) { return !(a == b); }

}  // namespace engine
