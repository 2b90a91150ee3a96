// Printing and wrapping a 2,000-character mixed Chinese and Latin text with colour codes, against
// the plain loop that sums FreeType advances over the same characters (the least any printer
// has to do). The ratio of the two is the figure.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/font/Font.h"
#include "engine/text/Utf.h"
#include "toolkit/TextPrinter.h"

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr int kSize = 22;

std::string MixedText() {
  const std::string piece = "[ffcc00]欢迎来到[-]the world of 江湖, where heroes 相遇 and [00ff00]legends[-] begin。";
  std::string text;
  while (engine::Utf16Length(text) < 2000) text += piece;
  return text;
}

std::vector<uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void BM_PrintAndWrap(benchmark::State& state) {
  engine::Engine engine;
  std::string error;
  std::vector<uint8_t> bytes = ReadFile(kFontPath);
  engine::Font* font = engine::Font::FromBytes("MicroHei", bytes, error);
  if (!font) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::string text = MixedText();
  auto& s = toolkit::TextPrinter::settings;
  s.dynamicFont = font;
  s.fontSize = kSize;
  s.rectWidth = 400;
  std::string wrapped;
  std::vector<engine::Vector3> verts;
  std::vector<engine::Vector2> uvs;
  std::vector<engine::Color> cols;
  for (auto _ : state) {
    toolkit::TextPrinter::Prepare(text);
    toolkit::TextPrinter::WrapText(text, wrapped, true);
    verts.clear();
    uvs.clear();
    cols.clear();
    toolkit::TextPrinter::Print(wrapped, verts, uvs, cols);
    benchmark::DoNotOptimize(verts.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(engine::Utf16Length(text)));
}
BENCHMARK(BM_PrintAndWrap);

void BM_FreeTypeAdvanceSum(benchmark::State& state) {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, kFontPath, 0, &face) != 0) {
    state.SkipWithError("FreeType could not open the font");
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, kSize);
  const std::string text = MixedText();
  for (auto _ : state) {
    FT_Fixed sum = 0;
    engine::ForEachCodePoint(text, [&](char32_t ch) {
      FT_Fixed adv = 0;
      FT_Get_Advance(face, FT_Get_Char_Index(face, ch), FT_LOAD_DEFAULT, &adv);
      sum += adv;
    });
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(engine::Utf16Length(text)));
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}
BENCHMARK(BM_FreeTypeAdvanceSum);

}  // namespace

BENCHMARK_MAIN();
