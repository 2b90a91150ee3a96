// sample_picture <file>: writes the sample world's head picture, a 64 x 64 PNG of a face-like
// disc on a diagonal gradient.
#include <cstdio>
#include <fstream>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Texture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: sample_picture <file.png>\n", stderr);
    return 2;
  }
  engine::Engine engine;
  constexpr int kSize = 64;
  engine::Texture2D picture(kSize, kSize, engine::TextureFormat::RGB24, false);
  std::vector<engine::Color> pixels;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // Pixel indices run from 0 to 63, so 31.5 is the exact middle and the disc comes out
      // symmetric.
      const float dx = static_cast<float>(x) - 31.5f, dy = static_cast<float>(y) - 31.5f;
      const bool disc = dx * dx + dy * dy < 24.0f * 24.0f;
      // t runs from 0 at pixel (0, 0) to 126 / 128 at (63, 63), so the background's green climbs
      // from 0.3 to about 0.79.
      const float t = static_cast<float>(x + y) / (2 * kSize);
      pixels.push_back(disc ? engine::Color(0.95f, 0.8f, 0.6f, 1) : engine::Color(0.2f, 0.3f + t * 0.5f, 0.6f, 1));
    }
  picture.SetPixels(pixels);
  picture.Apply();
  std::vector<uint8_t> png = picture.EncodeToPNG();
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // An empty encoding writes nothing and leaves the stream good, so it needs its own test; a
  // failed open shows in the stream's state.
  if (png.empty() || !out) {
    std::fprintf(stderr, "sample_picture: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
