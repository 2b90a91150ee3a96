/*
 * Defines a two-float value type with its arithmetic, constants and geometric helpers. Simple
 * component-wise work is constexpr and inline, while operations needing several steps live in the
 * source file. Vectors are passed and returned by value, so apart from the setters, compound
 * assignments and the velocity in SmoothDamp, operations leave their inputs untouched. Normalising
 * and comparing both use tolerances, so very short vectors and tiny differences count as zero.
 */
#pragma once

#include <string>

#include "engine/math/Mathf.h"

namespace engine {

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  // Below this length a vector normalises to zero.
  static constexpr float kEpsilon = 1e-5f;
  static constexpr float kEpsilonNormalSqrt = 1e-15f;

  static constexpr Vector2 zero() { return {0, 0}; }
  static constexpr Vector2 one() { return {1, 1}; }
  static constexpr Vector2 up() { return {0, 1}; }
  static constexpr Vector2 down() { return {0, -1}; }
  static constexpr Vector2 left() { return {-1, 0}; }
  static constexpr Vector2 right() { return {1, 0}; }
  static constexpr Vector2 positiveInfinity() { return {Mathf::Infinity, Mathf::Infinity}; }
  static constexpr Vector2 negativeInfinity() { return {Mathf::NegativeInfinity, Mathf::NegativeInfinity}; }

  // Index 0 is x, anything else y.
  constexpr float operator[](int i) const { return i == 0 ? x : y; }
  // Returns a reference into this vector, valid only as long as the vector lives.
  constexpr float& operator[](int i) { return i == 0 ? x : y; }
  constexpr void Set(float nx, float ny) { x = nx; y = ny; }

  // Cheaper than magnitude for comparing lengths, provided the other side is squared too.
  constexpr float sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const { return Mathf::Sqrt(sqrMagnitude()); }
  Vector2 normalized() const;
  void Normalize() { *this = normalized(); }

  static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b);
  static Vector2 Lerp(Vector2 a, Vector2 b, float t);
  // t outside 0..1 extrapolates: from 0 to 10, t = 1.5 gives 15. Lerp clamps t first.
  static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta);
  static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  // Works per component, so the result may equal neither input: (1, 5) and (3, 2) give (1, 2).
  static constexpr Vector2 Min(Vector2 a, Vector2 b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)}; }
  static constexpr Vector2 Max(Vector2 a, Vector2 b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)}; }
  static Vector2 Reflect(Vector2 inDirection, Vector2 inNormal);
  // A quarter turn counter-clockwise: (1, 0) becomes (0, 1).
  static constexpr Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }
  static Vector2 ClampMagnitude(Vector2 v, float maxLength);
  // Unsigned angle in degrees; 90 when either vector is (near) zero.
  static float Angle(Vector2 from, Vector2 to);
  // Positive counter-clockwise.
  static float SignedAngle(Vector2 from, Vector2 to);
  // currentVelocity is both input and output; keep one variable per smoothed value and pass it
  // back on the next call. A deltaTime that is not positive returns current and leaves the
  // velocity alone.
  static Vector2 SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);

  // "(x, y)" with one decimal each.
  std::string ToString() const;
  std::string ToString(int decimals) const;
};

constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
// Component by component, like Scale; use Dot for the scalar product.
constexpr Vector2 operator*(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
constexpr Vector2 operator/(Vector2 a, Vector2 b) { return {a.x / b.x, a.y / b.y}; }
constexpr Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
constexpr Vector2 operator*(Vector2 a, float d) { return {a.x * d, a.y * d}; }
constexpr Vector2 operator*(float d, Vector2 a) { return {a.x * d, a.y * d}; }
// No zero check: callers such as normalized test the length before dividing.
constexpr Vector2 operator/(Vector2 a, float d) { return {a.x / d, a.y / d}; }
constexpr Vector2& operator+=(Vector2& a, Vector2 b) { return a = a + b; }
constexpr Vector2& operator-=(Vector2& a, Vector2 b) { return a = a - b; }
constexpr Vector2& operator*=(Vector2& a, float d) { return a = a * d; }
constexpr Vector2& operator/=(Vector2& a, float d) { return a = a / d; }
// Equal when the squared distance is below 1e-10.
constexpr bool operator==(Vector2 a, Vector2 b) { return (a - b).sqrMagnitude() < 1e-10f; }
// Because of the tolerance, equality is not transitive: x values 0, 8e-6 and 1.6e-5 match their
// neighbours, but the two ends differ. That makes it unsuitable for hash keys.
constexpr bool operator!=(Vector2 a, Vector2 b) { return !(a == b); }

}  // namespace engine
