// The word filter masking 1,000 chat lines of mixed Chinese and Latin text against 600 banned
// words, against the naive form over the same list: every word searched for in every line, each
// hit masked. Both sides see the same lines; their "flagged" counters must agree, and the
// baseline reports how many masked texts differ and where.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/wordFilter.h"
#include "engine/text/StringUtil.h"
#include "engine/text/Utf.h"

namespace {

constexpr int kLines = 1000, kChineseWords = 400, kLatinWords = 200;

std::string Utf8Of(char16_t unit) { return engine::Utf16ToUtf8(std::u16string(1, unit)); }

// A deterministic generator, so both sides and every run see the same text.
struct Lcg {
  uint32_t state = 12345;
  uint32_t Next(uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  }
};

struct Data {
  std::vector<std::string> words, lines;
  std::vector<std::u16string> words16;
  int flagged = 0;

  Data() {
    Lcg rng;
    // Banned Chinese words: two or three characters from the first 300 of the block; chat
    // text draws its Chinese from the whole of the first 3,000, so hits are rare but present.
    for (int i = 0; i < kChineseWords; ++i) {
      std::string w;
      const int n = 2 + static_cast<int>(rng.Next(2));
      for (int k = 0; k < n; ++k) w += Utf8Of(static_cast<char16_t>(0x4E00 + rng.Next(300)));
      words.push_back(w);
    }
    for (int i = 0; i < kLatinWords; ++i) words.push_back("badword" + std::to_string(i));
    for (const std::string& w : words) words16.push_back(engine::Utf8ToUtf16(w));
    const char* latin[] = {"hello", "team", "raid", "tonight", "gg", "need", "heal", "boss", "drop", "lol"};
    for (int i = 0; i < kLines; ++i) {
      std::string line;
      const int tokens = 6 + static_cast<int>(rng.Next(6));
      for (int t = 0; t < tokens; ++t) {
        if (t) line += ' ';
        if (rng.Next(2)) {
          const int n = 2 + static_cast<int>(rng.Next(6));
          for (int k = 0; k < n; ++k) line += Utf8Of(static_cast<char16_t>(0x4E00 + rng.Next(3000)));
        } else if (rng.Next(40) == 0) {
          line += "BadWord" + std::to_string(rng.Next(kLatinWords));
        } else {
          line += latin[rng.Next(10)];
        }
      }
      lines.push_back(line);
    }
    wordFilter::Instance().BadWordParse(words);
  }
};

Data& TheData() {
  static Data d;
  return d;
}

void BM_WordFilter_ReplaceBadWord(benchmark::State& state) {
  Data& d = TheData();
  const wordFilter& filter = wordFilter::Instance();
  int flagged = 0;
  for (auto _ : state) {
    flagged = 0;
    for (const std::string& line : d.lines) {
      bool hit = false;
      std::string out = filter.ReplaceBadWord(line, hit);
      flagged += hit;
      benchmark::DoNotOptimize(out);
    }
  }
  state.counters["flagged"] = flagged;
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_WordFilter_ReplaceBadWord)->Unit(benchmark::kMicrosecond);

// Every banned word searched for in the line (Latin words in its lower-case form), each hit
// masked with one '*' per unit.
std::string NaiveMask(const std::string& line, const std::vector<std::u16string>& words, bool& hit) {
  std::u16string text = engine::Utf8ToUtf16(line);
  std::u16string lower = engine::Utf8ToUtf16(engine::ToLowerInvariant(line));
  hit = false;
  for (const std::u16string& w : words) {
    for (std::size_t at = lower.find(w); at != std::u16string::npos; at = lower.find(w, at + w.size())) {
      text.replace(at, w.size(), w.size(), u'*');
      lower.replace(at, w.size(), w.size(), u'*');
      hit = true;
    }
  }
  return engine::Utf16ToUtf8(text);
}

void BM_WordFilter_NaiveSubstringScan(benchmark::State& state) {
  Data& d = TheData();
  int flagged = 0;
  for (auto _ : state) {
    flagged = 0;
    for (const std::string& line : d.lines) {
      bool hit = false;
      std::string out = NaiveMask(line, d.words16, hit);
      flagged += hit;
      benchmark::DoNotOptimize(out);
    }
  }
  state.counters["flagged"] = flagged;
  // The masked texts of the two sides, line by line. They differ where the rules differ: the
  // filter masks a Latin word only when the whole space-separated word is banned (the scan also
  // masks "badword1" inside "badword12"), and in a run of Chinese it masks the shortest banned
  // word starting at a place and goes on after it (the scan masks every listed word wherever it
  // occurs, so overlapping and longer words are masked too). Each differing line is counted by
  // the kind of text its differences fall in.
  int differing = 0, inLatin = 0, inChinese = 0;
  for (const std::string& line : d.lines) {
    bool hit = false;
    const std::u16string ours = engine::Utf8ToUtf16(wordFilter::Instance().ReplaceBadWord(line, hit));
    const std::u16string naive = engine::Utf8ToUtf16(NaiveMask(line, d.words16, hit));
    if (ours == naive) continue;
    ++differing;
    const std::u16string original = engine::Utf8ToUtf16(line);
    bool latin = false, chinese = false;
    for (std::size_t k = 0; k < original.size() && k < ours.size() && k < naive.size(); ++k)
      if (ours[k] != naive[k]) (original[k] >= 0x4E00 && original[k] <= 0x9FA5 ? chinese : latin) = true;
    inLatin += latin;
    inChinese += chinese;
  }
  state.counters["texts_differing"] = differing;
  state.counters["differing_in_latin"] = inLatin;
  state.counters["differing_in_chinese"] = inChinese;
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_WordFilter_NaiveSubstringScan)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
