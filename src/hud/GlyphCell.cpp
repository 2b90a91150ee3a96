/*
 * Computes the two texture channels of a glyph quad that is stretched from the glyph's own box to
 * the full line height and, for bubbles, to the advance width.
 */
#include "hud/GlyphCell.h"

#include <cmath>

using engine::Vector2;

GlyphCellUV GlyphCell(const engine::CharacterInfo& g, float lineSize, GlyphCellShape shape, int32_t pixelSize) {
  GlyphCellUV cell;
  const float L = static_cast<float>(g.glyphHeight) * lineSize / static_cast<float>(pixelSize);
  const bool bubble = shape == GlyphCellShape::Bubble;
  if (!(L > 0) || (bubble && g.glyphWidth <= 0)) {
    // Nothing to draw, but finite: the shader hides every point past the glyph box.
    cell.uv0.fill(g.uvBottomLeft);
    cell.uv1.fill(Vector2(2, 2));
    return cell;
  }
  // The extra height in glyph heights: 15 of 30 pixels in a 0.2 line gives L 0.1, fv 1 and top 2.
  const float fv = (lineSize - L) / L;
  const float width = static_cast<float>(g.glyphWidth);
  const float fh = bubble ? (static_cast<float>(g.advance) - width) / width : 0;
  const Vector2 &BL = g.uvBottomLeft, &BR = g.uvBottomRight, &TL = g.uvTopLeft, &TR = g.uvTopRight;
  Vector2 W, H;
  if (std::abs(TL.y - BL.y) > 0.01f) {
    W = Vector2(TR.x - TL.x, 0);
    H = Vector2(0, TL.y - BL.y);
  } else {
    // The glyph lies turned in the font texture, so its width runs along v and its height along u.
    W = Vector2(0, -(TL.y - TR.y));
    H = Vector2(TR.x - BR.x, 0);
  }
  cell.uv0 = {BL, BR + W * fh, TL + H * fv, TR + H * fv + W * fh};
  const float r = bubble ? static_cast<float>(g.advance) / width : 1;
  const float top = lineSize / L;
  cell.uv1 = {Vector2(0, 0), Vector2(r, 0), Vector2(0, top), Vector2(r, top)};
  return cell;
}
