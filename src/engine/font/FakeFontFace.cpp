/*
 * Produces glyph bitmaps by arithmetic instead of from a font file. Coverage depends only on its
 * arguments, so a test can compute the expected value of any pixel without keeping the bitmap.
 */
#include "engine/font/FakeFontFace.h"

namespace engine {

namespace {
// Rounds up, so a small positive size does not vanish: 5 at base 16 and size 24 is 7.5, giving 8.
int Scaled(int v, int size, int base) { return base > 0 ? (v * size + base - 1) / base : v; }
}  // namespace

uint8_t FakeFontFace::Coverage(char32_t ch, int size, FontStyle style, int x, int y) {
  const uint32_t h = static_cast<uint32_t>(ch) * 31u + static_cast<uint32_t>(size) * 7u +
                     static_cast<uint32_t>(style) * 101u + static_cast<uint32_t>(x) * 13u +
                     static_cast<uint32_t>(y) * 57u;
  // The remainder is 0 to 254, so the result is 1 to 255.
  return static_cast<uint8_t>(1 + h % 255u);
}

int FakeFontFace::StyledWidth(int width, int height, FontStyle style) {
  if (IsBold(style)) width += 1;
  // Uses the scaled height: 8 by 16 in bold italic becomes 8 + 1 + 4 = 13 wide.
  if (IsItalic(style)) width += height / 4;
  return width;
}

bool FakeFontFace::Render(char32_t ch, int size, FontStyle style, GlyphBitmap& out) {
  auto it = glyphs_.find(ch);
  if (it == glyphs_.end()) return false;
  ++renderCount_;
  const Glyph& g = it->second;
  out.height = Scaled(g.height, size, defaultSize_);
  out.width = StyledWidth(Scaled(g.width, size, defaultSize_), out.height, style);
  out.left = g.left;
  out.top = Scaled(g.top, size, defaultSize_);
  out.advance = Scaled(g.advance, size, defaultSize_) + (IsBold(style) ? 1 : 0);
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  // Rows are stored top first, while Coverage counts y from the bottom.
  for (int row = 0; row < out.height; ++row)
    for (int x = 0; x < out.width; ++x)
      out.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(out.width) + static_cast<std::size_t>(x)] =
          Coverage(ch, size, style, x, out.height - 1 - row);
  return true;
}

}  // namespace engine
