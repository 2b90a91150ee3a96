#pragma once

#include <array>
#include <cstdint>

#include "engine/font/CharacterInfo.h"
#include "engine/math/Vector2.h"

// The texture coordinates of one glyph quad, in the vertex order bottom-left, bottom-right,
// top-left, top-right. Channel 0 is the font texture; channel 1 is the vertex's place in glyph
// boxes ((0, 0) the glyph's bottom-left, 1 its right or top edge), above 1 beyond the glyph, where
// the glyph shader draws nothing.
struct GlyphCellUV {
  std::array<engine::Vector2, 4> uv0;
  std::array<engine::Vector2, 4> uv1;
};

// A name cell is as wide as the glyph, a bubble cell as wide as its advance; both are as tall as
// the line, from the glyph's bottom.
enum class GlyphCellShape { Name, Bubble };

// The cell of glyph `g` in a line `lineSize` local units high (the glyph is rasterised at
// `pixelSize`). A glyph without height or width draws nothing: every channel-0 corner is its
// bottom-left and channel 1 lies beyond the glyph everywhere.
GlyphCellUV GlyphCell(const engine::CharacterInfo& g, float lineSize, GlyphCellShape shape, int32_t pixelSize = 30);

// The two triangles of quad n: (4n, 4n + 2, 4n + 1) and (4n + 1, 4n + 2, 4n + 3).
inline std::array<int32_t, 6> QuadTriangles(int32_t n) {
  const int32_t b = 4 * n;
  return {b, b + 2, b + 1, b + 1, b + 2, b + 3};
}
