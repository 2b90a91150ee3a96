#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/math/Color32.h"

namespace engine {

// Largest texture side and pixel count accepted from image files and scripts; larger sizes are
// refused before anything is allocated.
constexpr int kMaxTextureSize = 16384;
constexpr int64_t kMaxTexturePixels = int64_t{1} << 26;

bool TextureSizeAllowed(int width, int height);

struct ImageInfo {
  int width = 0, height = 0;
  int channels = 0;  // as stored: 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA
};

// Reads the size from a PNG, JPEG or TGA header and checks, without decoding the pixels, that the
// file is whole (PNG chunks up to IEND, a JPEG end marker) and can hold what its header declares
// (TGA pixel data or run-length packets covering the image, PNG and JPEG data that can plausibly
// expand to that size). Any other format is refused.
bool ReadImageInfo(std::span<const uint8_t> bytes, ImageInfo& info, std::string& error);

// Decodes to RGBA, bottom row first (the engine's pixel order), after the checks of ReadImageInfo.
bool DecodeImage(std::span<const uint8_t> bytes, int& width, int& height, std::vector<Color32>& pixels,
                 std::string& error);

}  // namespace engine
