// Building every configuration table of the sample package (the client's start-up table list:
// each table class made, its text read and parsed, the text steps run), against the obvious
// generic reader over the same texts from the same source: std::getline per line, std::stringstream
// per cell, a title map and the rows' cells kept as strings. The baseline converts no cell, so it
// does less than the tables; the figure is what the typed tables cost over merely cutting the texts.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ConfigLoader.h"
#include "core/CorePorts.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/text/StringUtil.h"

namespace {

// The sample package's table texts by lower-cased resource path ("config/map.txt").
class SampleTexts : public IResourceTextSource {
 public:
  SampleTexts() {
    for (const auto& entry : std::filesystem::directory_iterator(MM_SAMPLE_CONFIG_DIR)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".txt") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      texts_[engine::ToLowerInvariant("config/" + entry.path().filename().string())] =
          std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  std::optional<std::string> LoadNow(std::string_view path) override {
    auto it = texts_.find(engine::ToLowerInvariant(path));
    if (it == texts_.end()) return std::nullopt;
    ++loads;
    return it->second;
  }
  long loads = 0;

 private:
  std::unordered_map<std::string, std::string> texts_;
};

// Every table step's file the package has, in build order.
std::vector<std::string> PackageTableFiles(SampleTexts& texts) {
  std::vector<std::string> files;
  for (const auto* steps : {&ConfigLoader::TableSteps(), &ConfigLoader::TextSteps()})
    for (const ConfigLoadStep& s : *steps)
      if (s.file[0] != '\0' && texts.LoadNow(s.file)) files.emplace_back(s.file);
  return files;
}

void BM_AllTables_ConfigLoader(benchmark::State& state) {
  engine::Engine engine;
  SampleTexts texts;
  CorePorts::SetTextSource(&texts);
  const std::size_t tables = PackageTableFiles(texts).size();
  ConfigLoader::bUpdateProgress = false;
  auto* loader = engine::GameObject::Create("GameStart")->AddComponent<ConfigLoader>();  // builds once
  texts.loads = 0;
  for (auto _ : state) {
    loader->Init();
    benchmark::DoNotOptimize(loader->m_nLoadNum);
  }
  state.counters["tables"] = static_cast<double>(tables);
  state.counters["texts/iter"] = static_cast<double>(texts.loads) / static_cast<double>(state.iterations());
  CorePorts::SetTextSource(nullptr);
  if (tables == 0) state.SkipWithError("no table texts in the sample package");
}
BENCHMARK(BM_AllTables_ConfigLoader);

void BM_AllTables_GetlineBaseline(benchmark::State& state) {
  SampleTexts texts;
  const std::vector<std::string> files = PackageTableFiles(texts);
  texts.loads = 0;
  for (auto _ : state) {
    for (const std::string& file : files) {
      std::optional<std::string> text = texts.LoadNow(file);
      std::map<std::string, int> titles;
      std::vector<std::vector<std::string>> rows;
      std::istringstream in(*text);
      std::string line, cell;
      bool first = true;
      while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> cells;
        std::stringstream ls(line);
        while (std::getline(ls, cell, '\t')) cells.push_back(cell);
        if (first) {
          for (int i = 0; i < static_cast<int>(cells.size()); ++i) titles.emplace(cells[static_cast<std::size_t>(i)], i);
          first = false;
          continue;
        }
        rows.push_back(std::move(cells));
      }
      benchmark::DoNotOptimize(rows.data());
    }
  }
  state.counters["tables"] = static_cast<double>(files.size());
  state.counters["texts/iter"] = static_cast<double>(texts.loads) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AllTables_GetlineBaseline);

}  // namespace

BENCHMARK_MAIN();
