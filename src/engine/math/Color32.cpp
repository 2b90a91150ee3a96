/*
 * Converts float colours to bytes, blends byte colours channel by channel and prints them as
 * integers. Conversion rounds, whereas blending truncates.
 */
#include "engine/math/Color32.h"

namespace engine {

namespace {

// Clamping first keeps the cast in range; 0.5 gives 127.5, which rounds to the even 128.
uint8_t ToByte(float unit) { return static_cast<uint8_t>(Mathf::Round(Mathf::Clamp01(unit) * 255.0f)); }

// Truncates as the engine does, kept inside the byte range.
uint8_t LerpByte(uint8_t from, uint8_t to, float t) {
  // The clamp matters when LerpUnclamped gets a t outside [0, 1]. From 10 to 13 at 0.5 gives 11.5,
  // stored as 11.
  const float v = Mathf::Clamp(static_cast<float>(from) + (static_cast<float>(to) - from) * t, 0.0f, 255.0f);
  return static_cast<uint8_t>(v);
}

}  // namespace

Color32::Color32(Color c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

Color32 Color32::Lerp(Color32 x, Color32 y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }

Color32 Color32::LerpUnclamped(Color32 x, Color32 y, float t) {
  return {LerpByte(x.r, y.r, t), LerpByte(x.g, y.g, t), LerpByte(x.b, y.b, t), LerpByte(x.a, y.a, t)};
}

std::string Color32::ToString() const {
  return "RGBA(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ", " +
         std::to_string(a) + ")";
}

}  // namespace engine
