/*
 * Checks PNG, JPEG and TGA files held in memory and decodes them to RGBA pixels with the bottom
 * row first. DecodeImage runs ReadImageInfo before it decodes: stb reads the header, the size
 * limits are applied, and then a check chosen by the file's signature compares the declared size
 * with the bytes present. This order keeps a small file that declares a huge image from causing a
 * large allocation. Failures return false with a readable message in `error`.
 */
#include "engine/render/ImageCodec.h"

#include <algorithm>
#include <cstring>

#include <stb/stb_image.h>

namespace engine {

namespace {

uint32_t BigEndian32(const uint8_t* p) {
  // The bytes are widened to unsigned first, as shifting a promoted int left by 24 could reach its
  // sign bit.
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

bool IsPng(std::span<const uint8_t> b) {
  static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return b.size() >= 8 && std::memcmp(b.data(), kSig, 8) == 0;
}
bool IsJpeg(std::span<const uint8_t> b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

// Walks the chunk list: every chunk must fit in the file and IEND must be reached.
bool CheckPngChunks(std::span<const uint8_t> b, std::string& error) {
  // Chunks start after the 8-byte signature and take 12 bytes besides their data: length, type and
  // checksum. A 13-byte IHDR at 8 thus puts the next chunk at 33. The checksums are not compared.
  std::size_t pos = 8;
  bool sawData = false;
  while (pos + 12 <= b.size()) {
    uint32_t len = BigEndian32(&b[pos]);
    const uint8_t* type = &b[pos + 4];
    // Written as a subtraction so that a huge length cannot wrap the sum; the loop condition keeps
    // the right side from going below zero.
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
  // Searches backwards. In a file over 4096 bytes at most 4094 bytes may follow the marker. IsJpeg
  // has already ensured three bytes, so size() - 1 does not wrap.
  for (std::size_t i = b.size() - 1; i > from; --i)
    if (b[i - 1] == 0xFF && b[i] == 0xD9) return true;
  error = "truncated JPEG: no end-of-image marker";
  return false;
}

uint16_t LittleEndian16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Deflate cannot expand data by more than about 1032:1.
constexpr uint64_t kMaxDeflateRatio = 1032;

// The filtered image data a PNG declares must fit what its compressed data can hold.
bool CheckPngSize(std::span<const uint8_t> b, std::string& error) {
  // IHDR is the first chunk: width, height, bit depth, colour type at bytes 16..25.
  if (b.size() < 33 || std::memcmp(&b[12], "IHDR", 4) != 0) {
    error = "malformed PNG: no IHDR chunk first";
    return false;
  }
  // The size test above covers the 8-byte signature and the 25-byte IHDR chunk, so these fixed
  // offsets are in range.
  uint64_t w = BigEndian32(&b[16]), h = BigEndian32(&b[20]);
  unsigned depth = b[24], colour = b[25];
  // Colour type 2 is RGB, 4 is grey with alpha and 6 is RGBA; grey and palette images store one
  // sample a pixel.
  unsigned channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
  // One filter byte, then the samples rounded up to whole bytes. A 100x100 RGBA image at 8 bits
  // has 401 bytes a row and 40100 in all, so it needs at least 39 bytes of IDAT data, since 38 *
  // 1032 is just 39216.
  uint64_t rowBytes = 1 + (w * channels * depth + 7) / 8;
  uint64_t compressed = 0;
  for (std::size_t pos = 8; pos + 12 <= b.size();) {
    uint32_t len = BigEndian32(&b[pos]);
    if (std::memcmp(&b[pos + 4], "IDAT", 4) == 0) compressed += len;
    if (len > b.size() - pos - 12) break;
    pos += 12 + len;
  }
  if (rowBytes * h > compressed * kMaxDeflateRatio) {
    error = "truncated PNG: " + std::to_string(compressed) + " bytes of image data cannot hold a " +
            std::to_string(w) + "x" + std::to_string(h) + " image";
    return false;
  }
  return true;
}

// Every 8x8 block unit (MCU) of a JPEG codes at least one bit, so the file bounds the size it
// can plausibly decode to.
bool CheckJpegSize(std::span<const uint8_t> b, std::string& error) {
  std::size_t pos = 2;
  while (pos + 4 <= b.size()) {
    if (b[pos] != 0xFF) break;
    uint8_t marker = b[pos + 1];
    if (marker == 0xFF) {
      ++pos;  // fill byte
      continue;
    }
    std::size_t len = (std::size_t{b[pos + 2]} << 8) | b[pos + 3];
    // The length counts its own two bytes but not the marker's, so less than 2 is malformed, and
    // the segment has to end inside the file.
    if (len < 2 || len > b.size() - pos - 2) break;
    // C0 to CF are frame headers except C4, C8 and CC, which carry other data or are reserved.
    bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame && len >= 8) {
      const uint8_t* f = &b[pos + 4];
      uint64_t h = (uint64_t{f[1]} << 8) | f[2], w = (uint64_t{f[3]} << 8) | f[4];
      unsigned components = f[5], hmax = 1, vmax = 1;
      // Three bytes describe each component, and component i ends at 3 * i + 11 counted from the
      // length field, so the condition keeps the reads inside the segment even if the declared
      // count is too high.
      for (unsigned i = 0; i < components && 3 * i + 11 <= len; ++i) {
        uint8_t sampling = f[6 + 3 * i + 1];
        hmax = std::max(hmax, static_cast<unsigned>(sampling >> 4));
        vmax = std::max(vmax, static_cast<unsigned>(sampling & 15u));
      }
      // An MCU spans 8 * hmax by 8 * vmax pixels, and partial ones at the edges count whole. A
      // 100x100 image with 2x2 sampling has 7 * 7 = 49 units, so the file must have at least 7
      // bytes.
      uint64_t units = ((w + 8 * hmax - 1) / (8 * hmax)) * ((h + 8 * vmax - 1) / (8 * vmax));
      if (units > uint64_t{b.size()} * 8) {
        error = "truncated JPEG: " + std::to_string(b.size()) + " bytes cannot hold a " + std::to_string(w) +
                "x" + std::to_string(h) + " image";
        return false;
      }
      return true;
    }
    if (marker == 0xDA) break;  // scan data before any frame header
    pos += 2 + len;
  }
  error = "malformed JPEG: no frame header";
  return false;
}

// Uncompressed TGA data must be in the file; run-length packets are walked, counting pixels,
// until they cover the image.
bool CheckTga(std::span<const uint8_t> b, std::string& error) {
  if (b.size() < 18) {
    error = "truncated TGA: no header";
    return false;
  }
  unsigned idLength = b[0], mapType = b[1], type = b[2], mapBits = b[7], bits = b[16];
  uint64_t mapLength = LittleEndian16(&b[5]);
  uint64_t w = LittleEndian16(&b[12]), h = LittleEndian16(&b[14]);
  if (mapType > 1 || (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11)) {
    error = "unsupported image format";  // also every format other than PNG, JPEG and TGA
    return false;
  }
  uint64_t pixelBytes = (bits + 7) / 8;
  if (pixelBytes == 0 || pixelBytes > 4) {
    error = "malformed TGA: " + std::to_string(bits) + " bits a pixel";
    return false;
  }
  // Pixel data follows the header, the id field and the palette: with no id and 256 palette
  // entries of 24 bits it starts at 18 + 768 = 786.
  uint64_t pos = 18 + idLength + (mapType == 1 ? mapLength * ((mapBits + 7) / 8) : 0);
  uint64_t pixels = w * h;
  auto truncated = [&] {
    error = "truncated TGA: " + std::to_string(b.size()) + " bytes cannot hold a " + std::to_string(w) + "x" +
            std::to_string(h) + " image of " + std::to_string(bits) + " bits a pixel";
    return false;
  };
  // Types below 8 are uncompressed, so the needed size is known at once: 64x64 at 32 bits without
  // id or palette takes 18 + 16384 bytes.
  if (type < 8) return pos + pixels * pixelBytes <= b.size() ? true : truncated();
  for (uint64_t covered = 0; covered < pixels;) {
    if (pos >= b.size()) return truncated();
    uint8_t packet = b[pos++];
    // The low seven bits hold the pixel count less one, and the high bit marks a run that stores a
    // single pixel. With 3-byte pixels, 0x83 covers four pixels with 3 bytes and 0x03 covers four
    // with 12. The last packet may reach past the image.
    uint64_t count = (packet & 0x7Fu) + 1;
    pos += packet & 0x80u ? pixelBytes : count * pixelBytes;
    if (pos > b.size()) return truncated();
    covered += count;
  }
  return true;
}

bool StbInfo(std::span<const uint8_t> b, ImageInfo& info, std::string& error) {
  // stb takes the length as an int, so larger files are refused before the casts here and in
  // DecodeImage.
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

// Zero sides pass here; ReadImageInfo refuses them itself. The product is taken in 64 bits so that
// it cannot overflow an int.
bool TextureSizeAllowed(int width, int height) {
  return width >= 0 && height >= 0 && width <= kMaxTextureSize && height <= kMaxTextureSize &&
         int64_t{width} * height <= kMaxTexturePixels;
}

// `info` is filled as soon as the header is read, so it may hold values even when a later check
// returns false.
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
  // Never decode to validate: the file must be able to hold what its header declares.
  if (IsPng(bytes)) return CheckPngChunks(bytes, error) && CheckPngSize(bytes, error);
  if (IsJpeg(bytes)) return CheckJpegEnd(bytes, error) && CheckJpegSize(bytes, error);
  // TGA has no leading signature to test, so it comes last and takes whatever is neither PNG nor
  // JPEG.
  return CheckTga(bytes, error);
}

bool DecodeImage(std::span<const uint8_t> bytes, int& width, int& height, std::vector<Color32>& pixels,
                 std::string& error) {
  ImageInfo info;
  if (!ReadImageInfo(bytes, info, error)) return false;
  int w = 0, h = 0, c = 0;
  // The final 4 asks for RGBA whatever the file holds; `c` receives the file's own channel count
  // and is not used.
  stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &c, 4);
  if (!data) {
    const char* why = stbi_failure_reason();
    error = std::string("image decode failed") + (why ? std::string(": ") + why : "");
    return false;
  }
  pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    // stb returns the top row first, so rows are copied in reverse: with h = 3, output row 0 comes
    // from row 2. `pixels`, `width` and `height` are left alone until decoding has succeeded.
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
