// Read-back into a Texture2D and its PNG and JPEG encoding.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <stb/stb_image_write.h>

#include "engine/log/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

// stb may hand over one encoded file in several pieces, so each piece is appended to the vector
// behind `ctx` instead of replacing what is there.
void AppendBytes(void* ctx, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(ctx);
  const auto* p = static_cast<const uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}

std::string RectText(int x, int y, int w, int h) {
  return "(" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(w) + ", " + std::to_string(h) + ")";
}

}  // namespace

void Texture2D::ReadPixels(const Rect& rect, int destX, int destY, bool /*recalculateMipMaps*/) {
  const float fx = std::round(rect.x), fy = std::round(rect.y);
  const float fw = std::round(rect.width), fh = std::round(rect.height);
  // The finite test comes first and the sizes are clamped before the cast, because converting a
  // float outside the int range is undefined. Sizes are judged after rounding: a width of 0.4
  // becomes 0 and is refused.
  if (!std::isfinite(fx) || !std::isfinite(fy) || !std::isfinite(fw) || !std::isfinite(fh) ||
      std::abs(fx) > kMaxTextureSize || std::abs(fy) > kMaxTextureSize || fw < 1 || fh < 1 ||
      !TextureSizeAllowed(static_cast<int>(std::clamp(fw, -1.0f, 1e9f)), static_cast<int>(std::clamp(fh, -1.0f, 1e9f)))) {
    LogError("Texture2D.ReadPixels: rect (" + std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", " +
             std::to_string(rect.width) + ", " + std::to_string(rect.height) + ") is outside the allowed range");
    return;
  }
  int x = static_cast<int>(fx), y = static_cast<int>(fy), w = static_cast<int>(fw), h = static_cast<int>(fh);
  int srcW = 0, srcH = 0;
  std::vector<Color32>* src = nullptr;
  if (RenderTexture* rt = RenderTexture::active()) {
    src = &rt->pixels();
    srcW = rt->width();
    srcH = rt->height();
  } else {
    src = &ScreenPixels(srcW, srcH);
  }
  // Pending image bytes are decoded before clipping, since a failed decode sets the size to 0 x 0
  // and the clip below must see the final size.
  EnsurePixels();
  // Clip to the source, then to this texture.
  int cx0 = std::max(x, 0), cy0 = std::max(y, 0);
  int cx1 = std::min(x + w, srcW), cy1 = std::min(y + h, srcH);
  int dx = destX + (cx0 - x), dy = destY + (cy0 - y);
  // A negative destination skips that many source columns: with x = 5 and destX = -3, copying
  // starts at source column 8 and lands in column 0.
  if (dx < 0) { cx0 -= dx; dx = 0; }
  if (dy < 0) { cy0 -= dy; dy = 0; }
  // The right edge is also limited by the room left here. For x = -2, w = 10, destX = 0, a wide
  // source and a texture 8 wide, cx0 is 0, dx is 2 and cx1 drops from 8 to 6, so columns 0 to 5
  // land in 2 to 7.
  cx1 = std::min(cx1, cx0 + (width_ - dx));
  cy1 = std::min(cy1, cy0 + (height_ - dy));
  if (cx0 != x || cy0 != y || cx1 != x + w || cy1 != y + h)
    LogWarning("Texture2D.ReadPixels: rect " + RectText(x, y, w, h) + " to (" + std::to_string(destX) + ", " +
               std::to_string(destY) + ") reaches outside the " + std::to_string(srcW) + "x" + std::to_string(srcH) +
               " source or the " + std::to_string(width_) + "x" + std::to_string(height_) + " texture; clipped");
  // Nothing overlaps, or the texture is empty; the warning has already been logged, and the row
  // pointers below are not formed.
  if (cx1 <= cx0 || cy1 <= cy0) return;
  const bool opaque = format_ == TextureFormat::RGB24 || format_ == TextureFormat::RGB565;
  const int n = cx1 - cx0;
  for (int row = cy0; row < cy1; ++row) {
    // Source and destination rows advance together, so the image is not flipped here; Encode does
    // the flip.
    const Color32* from = src->data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(srcW) + cx0;
    Color32* to = pixels_.data() + static_cast<std::size_t>(dy + row - cy0) * static_cast<std::size_t>(width_) + dx;
    if (format_ == TextureFormat::RGBA32 || format_ == TextureFormat::ARGB32) {
      std::memcpy(to, from, static_cast<std::size_t>(n) * sizeof(Color32));
    } else {
      for (int i = 0; i < n; ++i) {
        Color32 c = from[i];
        if (opaque) c.a = 255;
        if (format_ == TextureFormat::Alpha8) c.r = c.g = c.b = 255;
        to[i] = c;
      }
    }
  }
}

std::vector<uint8_t> Texture2D::Encode(const char* what, int quality) {
  if (!readable_) {
    LogError(std::string("Texture2D.") + what + ": '" + name() + "' is not readable");
    return {};
  }
  int channels = 0;
  // Quality doubles as the file type: 0 means PNG and keeps alpha for four-channel formats, while
  // a positive value means JPEG and drops it. Formats not listed leave `channels` at 0 and are
  // refused below.
  switch (format_) {
    case TextureFormat::RGBA32:
    case TextureFormat::ARGB32: channels = quality > 0 ? 3 : 4; break;
    case TextureFormat::RGB24: channels = 3; break;
    default: break;
  }
  if (channels == 0) {
    LogError(std::string("Texture2D.") + what + ": '" + name() + "' has format " +
             std::to_string(static_cast<int>(format_)) + ", which cannot be encoded");
    return {};
  }
  if (width_ <= 0 || height_ <= 0) {
    LogError(std::string("Texture2D.") + what + ": '" + name() + "' is empty");
    return {};
  }
  EnsurePixels();
  // Top row first, packed to the channel count.
  const std::size_t rowBytes = static_cast<std::size_t>(width_) * static_cast<std::size_t>(channels);
  std::vector<uint8_t> packed(rowBytes * static_cast<std::size_t>(height_));
  for (int y = 0; y < height_; ++y) {
    // Stored rows start at the bottom and file rows at the top, so in a texture 4 high, output row
    // 0 comes from stored row 3.
    const Color32* from = pixels_.data() + static_cast<std::size_t>(height_ - 1 - y) * static_cast<std::size_t>(width_);
    uint8_t* to = packed.data() + rowBytes * static_cast<std::size_t>(y);
    if (channels == 4) {
      // The whole-row copy relies on Color32 being four bytes in r, g, b, a order.
      if (rowBytes > 0) std::memcpy(to, from, rowBytes);
    } else {
      for (int x = 0; x < width_; ++x, to += 3) {
        to[0] = from[x].r;
        to[1] = from[x].g;
        to[2] = from[x].b;
      }
    }
  }
  std::vector<uint8_t> out;
  const int ok = quality > 0 ? stbi_write_jpg_to_func(&AppendBytes, &out, width_, height_, channels, packed.data(), quality)
                             : stbi_write_png_to_func(&AppendBytes, &out, width_, height_, channels, packed.data(),
                                                      static_cast<int>(rowBytes));
  if (!ok) {
    LogError(std::string("Texture2D.") + what + ": encoding '" + name() + "' failed");
    return {};
  }
  return out;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() { return Encode("EncodeToPNG", 0); }

// Clamping to at least 1 keeps Encode on its JPEG path: a quality of 0 is passed on as 1, where a
// plain 0 would select PNG.
std::vector<uint8_t> Texture2D::EncodeToJPG(int quality) { return Encode("EncodeToJPG", std::clamp(quality, 1, 100)); }

}  // namespace engine
