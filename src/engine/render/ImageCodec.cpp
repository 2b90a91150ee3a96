#include "engine/render/ImageCodec.h"

#include <cstring>

#include <stb/stb_image.h>

namespace engine {

namespace {

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

bool IsPng(std::span<const uint8_t> b) {
  static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return b.size() >= 8 && std::memcmp(b.data(), kSig, 8) == 0;
}
bool IsJpeg(std::span<const uint8_t> b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

// Walks the chunk list: every chunk must fit in the file and IEND must be reached.
bool CheckPngChunks(std::span<const uint8_t> b, std::string& error) {
  std::size_t pos = 8;
  bool sawData = false;
  while (pos + 12 <= b.size()) {
    uint32_t len = BigEndian32(&b[pos]);
    const uint8_t* type = &b[pos + 4];
    if (len > b.size() - pos - 12) {
      error = "truncated PNG: chunk runs past the end of the file";
      return false;
    }
    if (std::memcmp(type, "IDAT", 4) == 0) sawData = true;
    if (std::memcmp(type, "IEND", 4) == 0) {
      if (!sawData) {
        error = "malformed PNG: no image data";
        return false;
      }
      return true;
    }
    pos += 12 + len;
  }
  error = "truncated PNG: no IEND chunk";
  return false;
}

bool CheckJpegEnd(std::span<const uint8_t> b, std::string& error) {
  // Files may carry trailing bytes after the end-of-image marker; look for it near the end.
  std::size_t from = b.size() > 4096 ? b.size() - 4096 : 2;
  for (std::size_t i = b.size() - 1; i > from; --i)
    if (b[i - 1] == 0xFF && b[i] == 0xD9) return true;
  error = "truncated JPEG: no end-of-image marker";
  return false;
}

bool StbInfo(std::span<const uint8_t> b, ImageInfo& info, std::string& error) {
  if (b.size() > static_cast<std::size_t>(INT32_MAX)) {
    error = "image file too large";
    return false;
  }
  int w = 0, h = 0, c = 0;
  if (!stbi_info_from_memory(b.data(), static_cast<int>(b.size()), &w, &h, &c)) {
    const char* why = stbi_failure_reason();
    error = std::string("unreadable image header") + (why ? std::string(": ") + why : "");
    return false;
  }
  info = {w, h, c};
  return true;
}

}  // namespace

bool TextureSizeAllowed(int width, int height) {
  return width >= 0 && height >= 0 && width <= kMaxTextureSize && height <= kMaxTextureSize &&
         int64_t{width} * height <= kMaxTexturePixels;
}

bool ReadImageInfo(std::span<const uint8_t> bytes, ImageInfo& info, std::string& error) {
  if (bytes.empty()) {
    error = "empty image file";
    return false;
  }
  if (!StbInfo(bytes, info, error)) return false;
  if (info.width <= 0 || info.height <= 0 || !TextureSizeAllowed(info.width, info.height)) {
    error = "image size " + std::to_string(info.width) + "x" + std::to_string(info.height) +
            " is outside the allowed range (at most " + std::to_string(kMaxTextureSize) + " a side)";
    return false;
  }
  if (IsPng(bytes)) return CheckPngChunks(bytes, error);
  if (IsJpeg(bytes)) return CheckJpegEnd(bytes, error);
  // Other formats (TGA) have no cheap completeness check: decode once to be sure.
  int w = 0, h = 0;
  std::vector<Color32> pixels;
  return DecodeImage(bytes, w, h, pixels, error);
}

bool DecodeImage(std::span<const uint8_t> bytes, int& width, int& height, std::vector<Color32>& pixels,
                 std::string& error) {
  ImageInfo info;
  if (!StbInfo(bytes, info, error)) return false;
  if (info.width <= 0 || info.height <= 0 || !TextureSizeAllowed(info.width, info.height)) {
    error = "image size " + std::to_string(info.width) + "x" + std::to_string(info.height) +
            " is outside the allowed range";
    return false;
  }
  int w = 0, h = 0, c = 0;
  stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &c, 4);
  if (!data) {
    const char* why = stbi_failure_reason();
    error = std::string("image decode failed") + (why ? std::string(": ") + why : "");
    return false;
  }
  pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    const stbi_uc* row = data + static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) * 4;
    Color32* out = &pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)];
    for (int x = 0; x < w; ++x) out[x] = Color32(row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]);
  }
  stbi_image_free(data);
  width = w;
  height = h;
  return true;
}

}  // namespace engine
