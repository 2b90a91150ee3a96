// Opening a bundle and loading 1,000 small text assets from it, against reading the same bytes
// from 1,000 loose files in the same run: with plain POSIX reads (open, read, close), and through
// the engine's file helper. The ratio of the times is the figure.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/assets/Bundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Engine.h"
#include "engine/files/File.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

constexpr int kAssets = 1000;

struct Fixture {
  fs::path dir;
  std::string bundlePath;
  std::vector<std::string> names, files;

  Fixture() {
    dir = fs::temp_directory_path() / ("mm_bench_assets_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "loose");
    BundleWriter w("bench.bytes");
    for (int i = 0; i < kAssets; ++i) {
      std::string path = "config/text_" + std::to_string(i) + ".txt";
      std::string text = "row " + std::to_string(i) + "\tvalue\t" + std::string(100 + i % 50, 'x') + "\r\n";
      w.AddAsset(path, text);
      names.push_back(BundleWriter::AssetName(path));
      std::string file = (dir / "loose" / ("text_" + std::to_string(i) + ".txt")).string();
      File::WriteAllText(file, text);
      files.push_back(file);
    }
    bundlePath = (dir / "bench.bytes").string();
    std::string error;
    if (!w.WriteFile(bundlePath, error)) std::fprintf(stderr, "bench: %s\n", error.c_str());
  }
  ~Fixture() { fs::remove_all(dir); }
};

Fixture& Data() {
  static Fixture f;
  return f;
}

void BM_BundleOpenAndLoad1000(benchmark::State& state) {
  Fixture& f = Data();
  Engine e;
  for (auto _ : state) {
    Bundle* b = Bundle::LoadFromFile(f.bundlePath);
    std::size_t bytes = 0;
    for (const std::string& n : f.names) bytes += b->LoadAsset<TextAsset>(n)->bytes().size();
    benchmark::DoNotOptimize(bytes);
    b->Unload(true);
  }
  state.SetItemsProcessed(state.iterations() * kAssets);
}
BENCHMARK(BM_BundleOpenAndLoad1000)->Unit(benchmark::kMillisecond);

// The baseline: the same bytes read from loose files with plain POSIX calls.
void BM_LooseFiles1000(benchmark::State& state) {
  Fixture& f = Data();
  std::string buffer;
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const std::string& file : f.files) {
      const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      struct stat st {};
      if (fd < 0 || ::fstat(fd, &st) != 0) {
        state.SkipWithError("cannot read a loose file");
        if (fd >= 0) ::close(fd);
        return;
      }
      buffer.resize(static_cast<std::size_t>(st.st_size));
      std::size_t done = 0;
      while (done < buffer.size()) {
        const ssize_t n = ::read(fd, buffer.data() + done, buffer.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      ::close(fd);
      bytes += done;
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * kAssets);
}
BENCHMARK(BM_LooseFiles1000)->Unit(benchmark::kMillisecond);

// The second baseline: the same loose files read through the engine's file helper.
void BM_LooseFiles1000_EngineHelper(benchmark::State& state) {
  Fixture& f = Data();
  Engine e;
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const std::string& file : f.files) bytes += File::ReadAllBytes(file)->size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * kAssets);
}
BENCHMARK(BM_LooseFiles1000_EngineHelper)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
