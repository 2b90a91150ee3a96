#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/font/FontStyle.h"

namespace engine {

// One rendered glyph: 8-bit coverage, rows top first, placed relative to the pen on the
// baseline (left edge at `left`, top row at `top` above the baseline).
struct GlyphBitmap {
  int width = 0, height = 0;
  int left = 0, top = 0;
  int advance = 0;
  std::vector<uint8_t> pixels;  // width x height; kept between glyphs so it stops allocating
};

// What a font needs from a typeface: coverage, glyph metrics and line metrics in pixels at a
// size. The real one is FreeType over TTF bytes; tests inject others.
class FontFace {
 public:
  virtual ~FontFace() = default;
  // The size a request of size 0 uses.
  virtual int defaultSize() const = 0;
  virtual bool HasGlyph(char32_t ch) const = 0;
  virtual int Ascent(int size) const = 0;
  virtual int LineHeight(int size) const = 0;
  // False when the face has no glyph for `ch` or cannot render it.
  virtual bool Render(char32_t ch, int size, FontStyle style, GlyphBitmap& out) = 0;
};

}  // namespace engine
