/*
 * Lets font tests compare texture contents with expected coverage, and read font files from disk.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/font/CharacterInfo.h"
#include "engine/render/Texture.h"

namespace font_test {

inline const char* kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* kChineseFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// A path that can't be opened yields an empty vector rather than an error, so callers must check
// for that.
inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Coverage (0..255) the texture holds at glyph pixel (x, y), y from the glyph's bottom row,
// found only through the glyph's uv corners.
inline int CoverageAt(engine::Texture2D& tex, const engine::CharacterInfo& info, int x, int y) {
  // The half aims at the pixel's centre, so rounding can't slip into a neighbouring texel.
  const float u = (x + 0.5f) / info.glyphWidth, v = (y + 0.5f) / info.glyphHeight;
  const engine::Vector2 bottom = info.uvBottomLeft + (info.uvBottomRight - info.uvBottomLeft) * u;
  const engine::Vector2 top = info.uvTopLeft + (info.uvTopRight - info.uvTopLeft) * u;
  const engine::Vector2 uv = bottom + (top - bottom) * v;
  const int tx = static_cast<int>(std::floor(uv.x * tex.width()));
  const int ty = static_cast<int>(std::floor(uv.y * tex.height()));
  return static_cast<int>(std::lround(tex.GetPixel(tx, ty).a * 255));
}

// Upright, the bottom edge runs along one texture row; turned, it runs up a column, so its two
// corners differ in y.
inline bool IsTurned(const engine::CharacterInfo& info) { return info.uvBottomLeft.y != info.uvBottomRight.y; }

}  // namespace font_test
