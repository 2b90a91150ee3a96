#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Color32.h"
#include "engine/math/Rect.h"

namespace engine {

// The engine's numeric values.
enum class TextureWrapMode { Repeat = 0, Clamp = 1, Mirror = 2, MirrorOnce = 3 };
enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureFormat { Alpha8 = 1, ARGB4444 = 2, RGB24 = 3, RGBA32 = 4, ARGB32 = 5, RGB565 = 7 };

class Texture : public Object {
  MM_OBJECT(Texture, Object)
 public:
  int width() const { return width_; }
  int height() const { return height_; }
  TextureWrapMode wrapMode = TextureWrapMode::Repeat;
  FilterMode filterMode = FilterMode::Bilinear;
  int anisoLevel = 1;
  float mipMapBias = 0;

 protected:
  Texture() = default;
  int width_ = 0, height_ = 0;
};

// A CPU-side RGBA image; pixel (0, 0) is the bottom-left. A texture read from an image file knows
// its size from the header and decodes its pixels on the first pixel access; a decode that fails
// leaves it empty (0 x 0) with an error.
class Texture2D : public Texture {
  MM_OBJECT(Texture2D, Texture)
 public:
  // A size beyond the engine's limit is refused with an error and gives an empty texture.
  Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipmap = true);
  // Null (with `error`) for a malformed, truncated or oversized image.
  static Texture2D* FromEncoded(std::string name, std::span<const uint8_t> bytes, std::string& error);

  TextureFormat format() const { return format_; }
  int mipmapCount() const { return mipmapCount_; }
  bool isReadable() const { return readable_; }

  // Coordinates outside the texture follow its wrap mode.
  Color GetPixel(int x, int y);
  Color GetPixelBilinear(float u, float v);
  // Coordinates outside the texture are ignored.
  void SetPixel(int x, int y, const Color& c);
  std::vector<Color> GetPixels();
  // Refused with an error unless the array holds width x height colours.
  void SetPixels(const std::vector<Color>& colors);
  std::vector<Color32> GetPixels32();
  // The stored pixels, bottom row first, decoded on first use; empty for an empty texture.
  const std::vector<Color32>& pixels32() {
    EnsurePixels();
    return pixels_;
  }
  void SetPixels32(const std::vector<Color32>& colors);
  void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
  bool Resize(int width, int height);
  // PNG, JPEG or TGA; the texture takes the image's size. False (logged) for bad data.
  bool LoadImage(std::span<const uint8_t> bytes, bool markNonReadable = false);

  // Copies `rect` of the active render target (or the screen) to (x, y) of this texture. A rect
  // reaching beyond its source or this texture is clipped and logged; a refused size copies nothing.
  void ReadPixels(const Rect& rect, int destX, int destY, bool recalculateMipMaps = true);
  // The texture as a PNG file, top row first; RGB24 keeps three channels. Empty (logged) for a
  // texture that is not readable or of a format the encoder cannot write.
  std::vector<uint8_t> EncodeToPNG();
  // As EncodeToPNG, without alpha; quality 1..100.
  std::vector<uint8_t> EncodeToJPG(int quality = 75);

  int applyCount() const { return applyCount_; }
  // False until the pixels of an image file have been decoded.
  bool pixelsDecoded() const { return encoded_.empty(); }

 private:
  bool EnsurePixels();
  std::vector<uint8_t> Encode(const char* what, int quality);
  int WrapCoord(int v, int size) const;
  Color32 Stored(const Color& c) const;

  TextureFormat format_ = TextureFormat::RGBA32;
  int mipmapCount_ = 1;
  bool readable_ = true;
  int applyCount_ = 0;
  std::vector<Color32> pixels_;
  std::vector<uint8_t> encoded_;  // image file bytes waiting for their first decode
};

}  // namespace engine
