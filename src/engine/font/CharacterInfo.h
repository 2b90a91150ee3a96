#pragma once

#include "engine/font/FontStyle.h"
#include "engine/math/Vector2.h"

namespace engine {

// One glyph in a font texture. Pixel metrics are relative to the pen position on the baseline,
// y up. The uv corners name the glyph's own corners, also when it is stored turned, so a
// quad drawn from them is always upright.
struct CharacterInfo {
  int index = 0;  // the code point
  int size = 0;
  FontStyle style = FontStyle::Normal;
  int advance = 0;
  int glyphWidth = 0;
  int glyphHeight = 0;
  int minX = 0;
  int maxX = 0;
  int minY = 0;
  int maxY = 0;
  int bearing = 0;
  Vector2 uvBottomLeft;
  Vector2 uvBottomRight;
  Vector2 uvTopLeft;
  Vector2 uvTopRight;
};

}  // namespace engine
