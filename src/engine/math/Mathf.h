#pragma once

#include <cmath>
#include <concepts>
#include <initializer_list>
#include <limits>

namespace engine {

// The engine's float32 scalar maths.
struct Mathf {
  static constexpr float PI = 3.14159274f;
  static constexpr float Deg2Rad = 0.017453292f;
  static constexpr float Rad2Deg = 57.29578f;
  // The smallest positive denormal, as the engine defines it.
  static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
  static constexpr float Infinity = std::numeric_limits<float>::infinity();
  static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();
  static constexpr float MaxValue = 3.4028235e38f;
  static constexpr float MinValue = -3.4028235e38f;

  static float Sin(float f) { return std::sin(f); }
  static float Cos(float f) { return std::cos(f); }
  static float Tan(float f) { return std::tan(f); }
  static float Asin(float f) { return std::asin(f); }
  static float Acos(float f) { return std::acos(f); }
  static float Atan(float f) { return std::atan(f); }
  static float Atan2(float y, float x) { return std::atan2(y, x); }
  static float Sqrt(float f) { return std::sqrt(f); }
  static float Pow(float f, float p) { return std::pow(f, p); }
  static float Exp(float p) { return std::exp(p); }
  static float Log(float f) { return std::log(f); }
  static float Log(float f, float base) { return std::log(f) / std::log(base); }
  static float Log10(float f) { return std::log10(f); }
  static float Floor(float f) { return std::floor(f); }
  static float Ceil(float f) { return std::ceil(f); }

  static constexpr float Abs(float f) { return f < 0 ? -f : (f == 0 ? 0.0f : f); }
  template <std::same_as<int> I>
  static constexpr I Abs(I v) { return v < 0 ? -v : v; }

  static constexpr float Min(float a, float b) { return a < b ? a : b; }
  static constexpr float Max(float a, float b) { return a > b ? a : b; }
  template <std::same_as<int> I>
  static constexpr I Min(I a, I b) { return a < b ? a : b; }
  template <std::same_as<int> I>
  static constexpr I Max(I a, I b) { return a > b ? a : b; }
  // Of an empty list: 0, as the engine gives.
  static float Min(std::initializer_list<float> values);
  static float Max(std::initializer_list<float> values);

  // 1 for zero and positive values, -1 for negative ones.
  static constexpr float Sign(float f) { return f >= 0 ? 1.0f : -1.0f; }

  static constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
  template <std::same_as<int> I>
  static constexpr I Clamp(I v, I lo, I hi) { return v < lo ? lo : (v > hi ? hi : v); }
  static constexpr float Clamp01(float v) { return v < 0 ? 0.0f : (v > 1 ? 1.0f : v); }

  static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
  static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
  // 0 when a == b.
  static constexpr float InverseLerp(float a, float b, float v) {
    return a != b ? Clamp01((v - a) / (b - a)) : 0.0f;
  }
  static float LerpAngle(float a, float b, float t);
  // Shortest difference from current to target, in (-180, 180].
  static float DeltaAngle(float current, float target);
  static float MoveTowards(float current, float target, float maxDelta);
  static float MoveTowardsAngle(float current, float target, float maxDelta);
  // t wrapped into [0, length].
  static float Repeat(float t, float length);
  static float PingPong(float t, float length);
  static float SmoothStep(float from, float to, float t);

  // Halves round to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
  static float Round(float f);
  // The integer forms saturate at the int range; NaN gives 0.
  static int RoundToInt(float f);
  static int FloorToInt(float f);
  static int CeilToInt(float f);

  static bool Approximately(float a, float b);

  // Critically damped spring towards target; `currentVelocity` carries the
  // state between calls. A deltaTime of 0 or less leaves everything as is.
  static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                          float maxSpeed, float deltaTime);
  static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                               float maxSpeed, float deltaTime);

  static constexpr bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }
  static int NextPowerOfTwo(int value);
  static int ClosestPowerOfTwo(int value);
};

}  // namespace engine
