#pragma once

#include <cstdint>
#include <map>

#include "engine/font/FontFace.h"

namespace engine {

// A typeface for tests: glyphs of chosen sizes whose coverage is a known pattern, so that
// packing, rebuilds and turned glyphs can be checked pixel by pixel.
class FakeFontFace : public FontFace {
 public:
  struct Glyph {
    int width = 0, height = 0;  // at the default size; other sizes scale
    int left = 0, top = 0;
    int advance = 0;
  };

  explicit FakeFontFace(int defaultSize = 16) : defaultSize_(defaultSize) {}
  void Add(char32_t ch, Glyph g) { glyphs_[ch] = g; }

  // Coverage of pixel (x, y), y from the glyph's bottom row: never 0, so holes show.
  static uint8_t Coverage(char32_t ch, int size, FontStyle style, int x, int y);
  // Bold adds a pixel of width, italic a quarter of the height.
  static int StyledWidth(int width, int height, FontStyle style);

  int defaultSize() const override { return defaultSize_; }
  bool HasGlyph(char32_t ch) const override { return glyphs_.count(ch) != 0; }
  int Ascent(int size) const override { return size * 3 / 4; }
  int LineHeight(int size) const override { return size + size / 4; }
  bool Render(char32_t ch, int size, FontStyle style, GlyphBitmap& out) override;

  int renderCount() const { return renderCount_; }

 private:
  int defaultSize_;
  std::map<char32_t, Glyph> glyphs_;
  int renderCount_ = 0;
};

}  // namespace engine
