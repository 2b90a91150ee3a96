#pragma once

#include <cstdint>
#include <string>

#include "engine/math/Color.h"

namespace engine {

// 8-bit-per-channel RGBA colour.
struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr Color32() = default;
  constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
  // Each channel clamped to [0, 1], scaled by 255 and rounded (halves to even).
  Color32(Color c);
  operator Color() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

  static Color32 Lerp(Color32 x, Color32 y, float t);
  static Color32 LerpUnclamped(Color32 x, Color32 y, float t);

  // "RGBA(r, g, b, a)" as integers.
  std::string ToString() const;
};

constexpr bool operator==(Color32 x, Color32 y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
constexpr bool operator!=(Color32 x, Color32 y) { return !(x == y); }

}  // namespace engine
