/*
 * Holds texture pixels in memory and reads, writes, resizes and decodes them. A texture made by
 * FromEncoded knows its size from the image header but keeps the encoded bytes until EnsurePixels
 * decodes them, so code that touches pixels_ calls that first. Whatever replaces the whole image
 * must also drop encoded_, or a later decode would overwrite it. Pixels are stored row by row,
 * with x, y at index y * width + x.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Reflect.h"
#include "engine/log/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RenderTypes.h"

namespace engine {

namespace {
// Counts halvings of the longer side down to 1, plus the full-size level: 256x64 gives 9, and 5x3
// gives 3 (5, 2, 1). A 0x0 texture still counts one level.
int MipCount(int w, int h) {
  int n = 1;
  for (int s = std::max(w, h); s > 1; s /= 2) ++n;
  return n;
}
}  // namespace

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipmap) : format_(format) {
  if (!TextureSizeAllowed(width, height)) {
    LogError("Texture2D: size " + std::to_string(width) + "x" + std::to_string(height) +
             " is outside the allowed range");
    // A refused size leaves a usable but empty 0x0 texture, since a constructor has no result to
    // report failure with.
    width = height = 0;
  }
  width_ = width;
  height_ = height;
  mipmapCount_ = mipmap ? MipCount(width, height) : 1;
  // New textures are grey until written.
  pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Color32(205, 205, 205, 205));
}

// Reads just the header, so a bad header returns null with the reason in error, while damaged
// image data shows up only at the first pixel access. The bytes are copied, so the caller's buffer
// may go away.
Texture2D* Texture2D::FromEncoded(std::string name, std::span<const uint8_t> bytes, std::string& error) {
  ImageInfo info;
  if (!ReadImageInfo(bytes, info, error)) return nullptr;
  Texture2D* t = Object::New<Texture2D>(0, 0, TextureFormat::RGBA32, false);
  t->set_name(std::move(name));
  t->width_ = info.width;
  t->height_ = info.height;
  t->format_ = info.channels == 3 || info.channels == 1 ? TextureFormat::RGB24 : TextureFormat::RGBA32;
  t->mipmapCount_ = MipCount(info.width, info.height);
  t->encoded_.assign(bytes.begin(), bytes.end());
  return t;
}

// Moving the bytes out means decoding is tried once. After a failure, later calls return true with
// a 0x0 texture, so callers must rely on the size or pixel count, not on an earlier success.
bool Texture2D::EnsurePixels() {
  if (encoded_.empty()) return true;
  std::vector<uint8_t> bytes = std::move(encoded_);
  encoded_.clear();
  int w = 0, h = 0;
  std::string error;
  if (!DecodeImage(bytes, w, h, pixels_, error) || w != width_ || h != height_) {
    // The texture ends empty: nothing the header declared is allocated.
    LogError("Texture2D '" + name() + "': " + (error.empty() ? "decoded size differs from the header" : error));
    pixels_.clear();
    pixels_.shrink_to_fit();
    width_ = height_ = 0;
    mipmapCount_ = 1;
    return false;
  }
  return true;
}

int Texture2D::WrapCoord(int v, int size) const {
  if (size <= 0) return 0;
  switch (wrapMode) {
    case TextureWrapMode::Clamp:
      return std::clamp(v, 0, size - 1);
    case TextureWrapMode::Mirror: {
      int period = size * 2;
      // Adding the period turns a negative remainder positive. With size 4 the period is 8: v = 4
      // gives 3, and v = -1 gives 7, which reflects to 0.
      int m = ((v % period) + period) % period;
      return m < size ? m : period - 1 - m;
    }
    case TextureWrapMode::MirrorOnce: {
      // Reflects once around zero, then clamps: with size 4, -1 gives 0, -3 gives 2 and -9 gives
      // 3.
      int m = v < 0 ? -v - 1 : v;
      return std::clamp(m, 0, size - 1);
    }
    case TextureWrapMode::Repeat:
    default:
      // The C++ remainder keeps the sign of v, so -1 with size 4 needs the added size to become 3.
      return ((v % size) + size) % size;
  }
}

// Drops what the format cannot hold: RGB24 and RGB565 become opaque, and Alpha8 keeps alpha with
// white colour.
Color32 Texture2D::Stored(const Color& c) const {
  Color32 v(c);
  if (format_ == TextureFormat::RGB24 || format_ == TextureFormat::RGB565) v.a = 255;
  if (format_ == TextureFormat::Alpha8) v.r = v.g = v.b = 255;
  return v;
}

Color Texture2D::GetPixel(int x, int y) {
  EnsurePixels();
  if (width_ == 0 || height_ == 0) return Color(0, 0, 0, 0);
  int px = WrapCoord(x, width_), py = WrapCoord(y, height_);
  return pixels_[static_cast<std::size_t>(py) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(px)];
}

Color Texture2D::GetPixelBilinear(float u, float v) {
  if (width_ == 0 || height_ == 0) return Color(0, 0, 0, 0);
  // Texel centres lie at half steps, hence the 0.5. For width 4, u = 0.5 gives 1.5, an even blend
  // of columns 1 and 2. Neighbours past an edge go through GetPixel and so follow wrapMode.
  float fx = u * width_ - 0.5f, fy = v * height_ - 0.5f;
  if (!std::isfinite(fx) || !std::isfinite(fy)) return Color(0, 0, 0, 0);
  // Keep the integer part in range before converting.
  fx = std::clamp(fx, -1e8f, 1e8f);
  fy = std::clamp(fy, -1e8f, 1e8f);
  int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  float tx = fx - x0, ty = fy - y0;
  Color a = Color::LerpUnclamped(GetPixel(x0, y0), GetPixel(x0 + 1, y0), tx);
  Color b = Color::LerpUnclamped(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), tx);
  return Color::LerpUnclamped(a, b, ty);
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
  EnsurePixels();
  // Unlike GetPixel, writes outside the texture are ignored rather than wrapped. This also covers
  // a failed decode, which leaves the size at zero.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] = Stored(c);
}

std::vector<Color> Texture2D::GetPixels() {
  EnsurePixels();
  return std::vector<Color>(pixels_.begin(), pixels_.end());
}

void Texture2D::SetPixels(const std::vector<Color>& colors) {
  // Decoding must come before the size check, because pixels_ is still empty while the image is
  // encoded. A mismatch writes nothing.
  EnsurePixels();
  if (colors.size() != pixels_.size()) {
    LogError("Texture2D.SetPixels: " + std::to_string(colors.size()) + " colours for " +
             std::to_string(pixels_.size()) + " pixels");
    return;
  }
  for (std::size_t i = 0; i < colors.size(); ++i) pixels_[i] = Stored(colors[i]);
}

std::vector<Color32> Texture2D::GetPixels32() {
  EnsurePixels();
  return pixels_;
}

void Texture2D::SetPixels32(const std::vector<Color32>& colors) {
  EnsurePixels();
  if (colors.size() != pixels_.size()) {
    LogError("Texture2D.SetPixels32: " + std::to_string(colors.size()) + " colours for " +
             std::to_string(pixels_.size()) + " pixels");
    return;
  }
  pixels_ = colors;
}

// Pixel writes have already landed in pixels_, so this only counts the call and can clear the
// readable flag; the pixels stay in memory.
void Texture2D::Apply(bool /*updateMipmaps*/, bool makeNoLongerReadable) {
  ++applyCount_;
  if (makeNoLongerReadable) readable_ = false;
}

bool Texture2D::Resize(int width, int height) {
  if (!TextureSizeAllowed(width, height)) {
    LogError("Texture2D.Resize: size " + std::to_string(width) + "x" + std::to_string(height) +
             " is outside the allowed range");
    return false;
  }
  // Bytes still waiting to be decoded would otherwise replace the new grey pixels at the next
  // access.
  encoded_.clear();
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Color32(205, 205, 205, 205));
  return true;
}

bool Texture2D::LoadImage(std::span<const uint8_t> bytes, bool markNonReadable) {
  int w = 0, h = 0;
  std::vector<Color32> pixels;
  std::string error;
  // Decodes into locals, so a failed load leaves the current image as it was.
  if (!DecodeImage(bytes, w, h, pixels, error)) {
    LogError("Texture2D.LoadImage: " + error);
    return false;
  }
  encoded_.clear();
  width_ = w;
  height_ = h;
  pixels_ = std::move(pixels);
  mipmapCount_ = MipCount(w, h);
  readable_ = !markNonReadable;
  return true;
}

void ReflectTexture() {
  Reflect<Texture>()
      .Prop("width", &Texture::width)
      .Prop("height", &Texture::height)
      .Field("wrapMode", &Texture::wrapMode)
      .Field("filterMode", &Texture::filterMode)
      .Field("anisoLevel", &Texture::anisoLevel)
      .Field("mipMapBias", &Texture::mipMapBias)
      .Enum<TextureWrapMode>("TextureWrapMode", {{"Repeat", TextureWrapMode::Repeat},
                                                 {"Clamp", TextureWrapMode::Clamp},
                                                 {"Mirror", TextureWrapMode::Mirror},
                                                 {"MirrorOnce", TextureWrapMode::MirrorOnce}})
      .Enum<FilterMode>("FilterMode",
                        {{"Point", FilterMode::Point}, {"Bilinear", FilterMode::Bilinear}, {"Trilinear", FilterMode::Trilinear}});
  Reflect<Texture2D>()
      .Prop("format", &Texture2D::format)
      .Prop("mipmapCount", &Texture2D::mipmapCount)
      .Prop("isReadable", &Texture2D::isReadable)
      .Method("GetPixel", &Texture2D::GetPixel)
      .Method("GetPixelBilinear", &Texture2D::GetPixelBilinear)
      .Method("SetPixel", &Texture2D::SetPixel)
      .Method("GetPixels", &Texture2D::GetPixels)
      .Method("SetPixels", &Texture2D::SetPixels)
      .Method("Apply", &Texture2D::Apply, {Variant(true), Variant(false)})
      .Method("Resize", &Texture2D::Resize)
      .Method("LoadImage", [](Texture2D& t, const Bytes& bytes) { return t.LoadImage(bytes); })
      .Method("ReadPixels", &Texture2D::ReadPixels, {Variant(true)})
      .Method("EncodeToPNG", &Texture2D::EncodeToPNG)
      .Method("EncodeToJPG", &Texture2D::EncodeToJPG, {Variant(75)});
}

}  // namespace engine
