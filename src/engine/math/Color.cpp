/*
 * Converts colours between RGB and HSV, blends them with a clamped factor and prints them. The two
 * conversions split the hue circle into the same six sectors, so a change to one must be matched
 * in the other.
 */
#include "engine/math/Color.h"

#include <cmath>

#include "engine/math/FloatFormat.h"

namespace engine {

Color Color::Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }

void Color::RGBToHSV(Color c, float& h, float& s, float& v) {
  const float mx = Mathf::Max(Mathf::Max(c.r, c.g), c.b);
  const float mn = Mathf::Min(Mathf::Min(c.r, c.g), c.b);
  const float delta = mx - mn;
  v = mx;
  s = mx > 0 ? delta / mx : 0.0f;
  // All channels are equal, so hue has no meaning and dividing by delta would fail.
  if (delta <= 0) {
    h = 0;
    return;
  }
  float hue;
  if (mx == c.r) {
    hue = (c.g - c.b) / delta;
  } else if (mx == c.g) {
    hue = 2.0f + (c.b - c.r) / delta;
  } else {
    hue = 4.0f + (c.r - c.g) / delta;
  }
  hue /= 6.0f;
  // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.5 / 6 = -0.083, which becomes
  // 0.917.
  if (hue < 0) hue += 1.0f;
  h = hue;
}

Color Color::HSVToRGB(float h, float s, float v, bool hdr) {
  Color out = white();
  if (s == 0) {
    out = {v, v, v, 1};
  } else if (v == 0) {
    out = black();
  } else {
    // Taking off the floor wraps the hue, so 1.25 and -0.75 both act as 0.25.
    const float h6 = (h - std::floor(h)) * 6.0f;
    const int sector = static_cast<int>(std::floor(h6));
    const float f = h6 - static_cast<float>(sector);
    const float p = v * (1 - s);
    const float q = v * (1 - s * f);
    const float t = v * (1 - s * (1 - f));
    switch (sector) {
      case 0: out = {v, t, p, 1}; break;
      case 1: out = {q, v, p, 1}; break;
      case 2: out = {p, v, t, 1}; break;
      case 3: out = {p, q, v, 1}; break;
      case 4: out = {t, p, v, 1}; break;
      default: out = {v, p, q, 1}; break;
    }
  }
  if (!hdr) {
    out.r = Mathf::Clamp01(out.r);
    out.g = Mathf::Clamp01(out.g);
    out.b = Mathf::Clamp01(out.b);
  }
  return out;
}

std::string Color::ToString() const {
  return "RGBA(" + FormatFixed(r, 3) + ", " + FormatFixed(g, 3) + ", " + FormatFixed(b, 3) + ", " +
         FormatFixed(a, 3) + ")";
}

}  // namespace engine
