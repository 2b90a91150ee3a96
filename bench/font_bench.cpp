// Requesting and looking up the glyphs of a 2,000-character mixed Chinese and Latin text in a
// warmed-up font, against summing FreeType advances over the same text in a plain loop and
// against a table of advances cached by code point, in the same run. The ratio of the times is the
// figure; the steady state must not allocate.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/font/Font.h"
#include "engine/text/Utf.h"
#include "BenchSupport.h"

namespace {
}  // namespace

using namespace engine;

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr int kSize = 20;
constexpr int kChars = 2000;

std::vector<uint8_t> FontBytes() {
  std::ifstream in(kFontPath, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A chat-and-quest mix of Chinese and Latin, cut at 2,000 code points.
std::string MixedText() {
  const std::string pieces[] = {
      "战斗开始了！", "Attack the dragon at 12:30, ", "获得经验值 1500 点。", "Guild [Phoenix] ",
      "邀请你加入队伍，", "HP 3200/4500 MP 800 ", "任务完成：寻找失落的宝藏。", "Reward: 50 gold, ",
      "装备强化成功 +7 ", "Level up! ", "世界频道：有人一起刷副本吗？", "Press OK to continue. "};
  std::string out;
  int count = 0;
  for (int i = 0; count < kChars; ++i) {
    const std::string& p = pieces[i % std::size(pieces)];
    std::size_t pos = 0;
    while (pos < p.size() && count < kChars) {
      const std::size_t start = pos;
      DecodeUtf8(p, pos);
      out.append(p, start, pos - start);
      ++count;
    }
  }
  return out;
}

std::vector<char32_t> CodePoints(const std::string& text) {
  std::vector<char32_t> out;
  ForEachCodePoint(text, [&](char32_t c) { out.push_back(c); });
  return out;
}

void BM_FontRequestAndLookup(benchmark::State& state) {
  Engine engine;
  const std::vector<uint8_t> bytes = FontBytes();
  std::string error;
  Font* font = Font::FromBytes("bench", bytes, error);
  if (!font) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::string text = MixedText();
  font->RequestCharactersInTexture(text, kSize);  // warm-up: every glyph is in the texture
  const int rebuilds = font->rebuildCount();
  long long allocations = 0;
  for (auto _ : state) {
    const long long before = bench::AllocationCount();
    font->RequestCharactersInTexture(text, kSize);
    long sum = 0;
    std::size_t pos = 0;
    CharacterInfo info;
    while (pos < text.size()) {
      const char32_t ch = DecodeUtf8(text, pos);
      if (font->GetCharacterInfo(ch, info, kSize)) sum += info.advance;
    }
    benchmark::DoNotOptimize(sum);
    allocations += bench::AllocationCount() - before;
  }
  state.counters["allocs_per_iter"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["rebuilds"] = font->rebuildCount() - rebuilds;
  state.SetItemsProcessed(state.iterations() * kChars);
}
BENCHMARK(BM_FontRequestAndLookup)->Unit(benchmark::kMicrosecond);

// The baseline: FreeType's own advance of every character, loaded one by one.
void BM_FreeTypeAdvances(benchmark::State& state) {
  const std::vector<uint8_t> bytes = FontBytes();
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&lib) != 0 ||
      FT_New_Memory_Face(lib, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0) {
    state.SkipWithError("cannot open the font");
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, kSize);
  const std::vector<char32_t> chars = CodePoints(MixedText());
  for (auto _ : state) {
    long sum = 0;
    for (char32_t ch : chars)
      if (FT_Load_Char(face, ch, FT_LOAD_DEFAULT) == 0) sum += face->glyph->advance.x >> 6;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kChars);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}
BENCHMARK(BM_FreeTypeAdvances)->Unit(benchmark::kMicrosecond);

// The baseline a text layer would keep: every glyph's advance read from FreeType once into a
// table by code point, then the same per-character lookup and sum over the text.
void BM_CachedAdvanceTable(benchmark::State& state) {
  const std::vector<uint8_t> bytes = FontBytes();
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&lib) != 0 ||
      FT_New_Memory_Face(lib, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0) {
    state.SkipWithError("cannot open the font");
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, kSize);
  const std::string text = MixedText();
  std::unordered_map<char32_t, int> advances;
  for (char32_t ch : CodePoints(text))
    if (!advances.count(ch) && FT_Load_Char(face, ch, FT_LOAD_DEFAULT) == 0)
      advances.emplace(ch, static_cast<int>(face->glyph->advance.x >> 6));
  long long allocations = 0;
  for (auto _ : state) {
    const long long before = bench::AllocationCount();
    long sum = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
      auto it = advances.find(DecodeUtf8(text, pos));
      if (it != advances.end()) sum += it->second;
    }
    benchmark::DoNotOptimize(sum);
    allocations += bench::AllocationCount() - before;
  }
  state.counters["allocs_per_iter"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kChars);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}
BENCHMARK(BM_CachedAdvanceTable)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
