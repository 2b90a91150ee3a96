// The capture path of a screenshot: ReadPixels of a 1920 x 1080 screen into an RGB24 texture and
// EncodeToPNG, against a plain copy of the same screen buffer into packed RGB rows (top row first)
// and stb_image_write's PNG writer, in the same run. The ratio of the two times is the figure.
#include <benchmark/benchmark.h>

#include <stb/stb_image_write.h>

#include <cstdint>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

constexpr int kW = 1920, kH = 1080;

// Two camera rects over the screen, as a frame with a scene and a side view leaves it, plus a
// band of gradient so that the encoder has more than flat colour to compress.
void FillScreen() {
  Screen::SetResolution(kW, kH, true);
  int w = 0, h = 0;
  std::vector<Color32>& px = ScreenPixels(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Color32 c = x < w / 2 ? Color32(51, 102, 153, 255) : Color32(0, 0, 0, 255);
      if (y > h / 3 && y < h / 2) c = Color32(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 90, 255);
      px[static_cast<std::size_t>(y) * w + x] = c;
    }
}

void Append(void* ctx, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(ctx);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

void BM_ReadPixelsAndEncodeToPNG(benchmark::State& state) {
  Engine engine;
  FillScreen();
  auto* shot = Object::New<Texture2D>(kW, kH, TextureFormat::RGB24, false);
  std::size_t bytes = 0;
  for (auto _ : state) {
    shot->ReadPixels(Rect(0, 0, kW, kH), 0, 0);
    std::vector<uint8_t> png = shot->EncodeToPNG();
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ReadPixelsAndEncodeToPNG)->Unit(benchmark::kMillisecond);

// The baseline: the same buffer copied into packed RGB rows and written by stb_image_write.
void BM_CopyAndStbWritePng(benchmark::State& state) {
  Engine engine;
  FillScreen();
  int w = 0, h = 0;
  const std::vector<Color32>& px = ScreenPixels(w, h);
  std::vector<uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (int y = 0; y < h; ++y) {
      const Color32* from = px.data() + static_cast<std::size_t>(h - 1 - y) * w;
      uint8_t* to = rgb.data() + static_cast<std::size_t>(y) * w * 3;
      for (int x = 0; x < w; ++x, to += 3) {
        to[0] = from[x].r;
        to[1] = from[x].g;
        to[2] = from[x].b;
      }
    }
    std::vector<uint8_t> png;
    stbi_write_png_to_func(&Append, &png, w, h, 3, rgb.data(), w * 3);
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CopyAndStbWritePng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
