/*
 * Holds a colour as four floats and gives it component-wise arithmetic, blending and named
 * constants. Alpha is treated like the other channels by the operators and by blending, while
 * grayscale and maxColorComponent leave it out. Nothing here clamps the channels except Lerp's
 * factor and HSVToRGB without hdr, so values above 1 pass through sums and products.
 */
#pragma once

#include <string>

#include "engine/math/Mathf.h"
#include "engine/math/Vector4.h"

namespace engine {

// Linear float RGBA colour; components usually in [0, 1].
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  // Explicit in both directions, so a colour and a plain vector do not mix by accident.
  explicit constexpr Color(Vector4 v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
  explicit constexpr operator Vector4() const { return {r, g, b, a}; }

  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  // Not pure (1, 1, 0): green is 235 / 255 and blue is 4 / 255.
  static constexpr Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
  static constexpr Color cyan() { return {0, 1, 1, 1}; }
  static constexpr Color magenta() { return {1, 0, 1, 1}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
  static constexpr Color grey() { return gray(); }
  static constexpr Color clear() { return {0, 0, 0, 0}; }

  // 0 r, 1 g, 2 b, anything else a.
  constexpr float operator[](int i) const { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
  // An index outside 0..3 writes alpha.
  constexpr float& operator[](int i) { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }

  // The weights add up to 1, so a grey keeps its own value.
  constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  constexpr float maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }

  static Color Lerp(Color x, Color y, float t);
  // A t outside [0, 1] extrapolates: from 0 to 1 at t = 1.5 gives 1.5.
  static constexpr Color LerpUnclamped(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  // Hue, saturation and value in [0, 1].
  static void RGBToHSV(Color rgb, float& h, float& s, float& v);
  // Opaque colour; without hdr the result is clamped to [0, 1].
  static Color HSVToRGB(float h, float s, float v, bool hdr = true);

  // "RGBA(r, g, b, a)" with three decimals each.
  std::string ToString() const;
};

constexpr Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
// Alpha is subtracted too, so the difference of two opaque colours has alpha 0.
constexpr Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
constexpr Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
// Scales alpha as well; an opaque colour times 0.5 becomes half transparent.
constexpr Color operator*(Color x, float d) { return {x.r * d, x.g * d, x.b * d, x.a * d}; }
constexpr Color operator*(float d, Color x) { return x * d; }
constexpr Color operator/(Color x, float d) { return {x.r / d, x.g / d, x.b / d, x.a / d}; }
// Compared as 4-vectors: squared distance below 1e-10.
constexpr bool operator==(Color x, Color y) { return static_cast<Vector4>(x) == static_cast<Vector4>(y); }
constexpr bool operator!=(Color x, Color y) { return !(x == y); }

}  // namespace engine
