#pragma once

namespace engine {

// How a font's texture is sized and packed. Sizes are square edges in pixels; the texture
// starts at initialSize and grows, one side at a time, up to maxSize.
struct FontAtlasOptions {
  static constexpr int kLargestSize = 4096;
  static constexpr int kSmallestSize = 8;

  int initialSize = 256;
  int maxSize = kLargestSize;
  // A glyph may be stored turned by 90 degrees when that sits it lower in the texture.
  bool allowTurned = true;
};

}  // namespace engine
