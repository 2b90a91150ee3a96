// The resource manager's frame with loads starting and results handed back, against the same
// pipeline hand-written on the engine's operations; the queue work of a frame in which one load
// ends and two requests arrive (one of the UI, at the head), against std::deque. The index lookup
// by resource path (lower-casing, extension cut, string hash) over 50,000 rows, against
// std::unordered_map with the same normalisation and against a std::map of raw paths.
// "allocs/iter" counts heap allocations inside the timed loop.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/AsyncOperation.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Behaviour.h"
#include "engine/text/StringUtil.h"
#include "engine/core/Player.h"
#include "resource/ResourceConfig.h"
#include "resource/RequestQueue.h"
#include "resource/ResourcePath.h"
#include "resource/ResourceManager.h"
#include "BenchSupport.h"

namespace {

// A package of small single-asset text bundles and the engine frames that load them. Every
// load that ends asks for the next path, so each frame starts loads and hands results back with
// the queue kept at its depth; both sides step the same engine on the same files.
constexpr int kFrameAssets = 256;
constexpr int kFrameQueued = 100;  // fewer than the assets: no two requests for one path

struct LoadingWorld {
  std::filesystem::path root;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::Player> player;
  std::vector<std::string> paths;  // resource paths, as scripts pass them
  std::vector<std::string> files;  // the bundle files behind them
  long handedBack = 0;
  bool failed = false;

  explicit LoadingWorld(const char* name) {
    root = std::filesystem::temp_directory_path() / (std::string("mm_bench_frame_") + name);
    std::filesystem::remove_all(root);
    engine::EngineConfig cfg;
    cfg.profile.dataPath = (root / "data").string();
    cfg.profile.streamingAssetsPath = (root / "package").string();
    cfg.profile.persistentDataPath = (root / "app").string();
    engine = std::make_unique<engine::Engine>(cfg);
    player = std::make_unique<engine::Player>(*engine);
    ResourceManager::ResVersion.clear();
    for (int i = 0; i < kFrameAssets; ++i) {
      std::string path = "Config/Frame" + std::to_string(i) + ".txt";
      std::string file = resource_path::WithBytesExtension(engine::ToLowerInvariant(path));
      std::filesystem::path full = root / "package" / file;
      std::filesystem::create_directories(full.parent_path());
      std::string error, text = "row " + std::to_string(i) + "\tvalue\r\n";
      if (!engine::BundleWriter(file).AddAsset(path, std::vector<uint8_t>(text.begin(), text.end())).WriteFile(full.string(), error))
        failed = true;
      paths.push_back(path);
      files.push_back(full.string());
    }
  }
  ~LoadingWorld() {
    player.reset();
    engine.reset();
    std::filesystem::remove_all(root);
  }
  // Frames until the pipeline is full and steady.
  void Warm() {
    for (int i = 0; i < 8; ++i) player->Step(1.0 / 30);
    handedBack = 0;
  }
};

void HandedBackPerFrame(benchmark::State& state, const LoadingWorld& world) {
  state.counters["loads/frame"] =
      benchmark::Counter(static_cast<double>(world.handedBack) / static_cast<double>(state.iterations()));
}

void BM_FrameStep_ResourceManager(benchmark::State& state) {
  LoadingWorld world("manager");
  auto* rm = engine::GameObject::Create("Game")->AddComponent<ResourceManager>();
  int next = 0;
  std::function<void()> request;
  AsyncLoadCallBack done([&](engine::Variant, engine::Object* asset) {
    if (!asset) world.failed = true;
    ++world.handedBack;
    engine::Object::Destroy(asset);
    request();
  });
  request = [&] { rm->Load(world.paths[next++ % kFrameAssets], LoadCachType::None, engine::Variant(), done); };
  for (int i = 0; i < kFrameQueued; ++i) request();
  world.Warm();
  long before = bench::AllocationCount();
  for (auto _ : state) {
    world.player->Step(1.0 / 30);
    benchmark::DoNotOptimize(rm->LoadingCount);
  }
  bench::ReportAllocsPerIteration(state, before);
  HandedBackPerFrame(state, world);
  if (world.failed || world.handedBack == 0) state.SkipWithError("loads failed");
}
BENCHMARK(BM_FrameStep_ResourceManager);

// The same frame hand-written on the engine's own operations: a deque of requests, ten loads in
// flight, each opening its bundle, reading the asset, calling back and closing the bundle.
class PlainLoader : public engine::Behaviour {
  MM_OBJECT(PlainLoader, engine::Behaviour)
 public:
  struct Request {
    std::string file;
    std::function<void(engine::Object*)> done;
  };
  std::deque<Request> queue;
  int loading = 0;
  void Update() override {
    for (; loading < 10 && !queue.empty(); ++loading) {
      Request r = std::move(queue.front());
      queue.pop_front();
      Begin(std::move(r));
    }
  }

 private:
  void Begin(Request r) {
    auto open = engine::Bundle::LoadFromFileAsync(r.file);
    engine::AssetBundleCreateRequest* raw = open.get();
    open->completed += [this, raw, r = std::move(r)]() mutable {
      engine::Bundle* bundle = raw->assetBundle.get();
      if (!bundle || bundle->GetAllAssetNames().empty()) {
        Finish(r, nullptr, bundle);
        return;
      }
      auto read = bundle->LoadAssetAsync(bundle->GetAllAssetNames().front());
      engine::AssetBundleRequest* rawRead = read.get();
      engine::Ref<engine::Bundle> keep(bundle);
      read->completed += [this, rawRead, keep, r = std::move(r)] { Finish(r, rawRead->asset.get(), keep.get()); };
    };
  }
  void Finish(const Request& r, engine::Object* asset, engine::Bundle* bundle) {
    if (bundle) bundle->Unload(false);
    --loading;
    r.done(asset);
  }
};

void BM_FrameStep_PlainLoader(benchmark::State& state) {
  LoadingWorld world("plain");
  auto* loader = engine::GameObject::Create("Game")->AddComponent<PlainLoader>();
  int next = 0;
  std::function<void()> request;
  std::function<void(engine::Object*)> done = [&](engine::Object* asset) {
    if (!asset) world.failed = true;
    ++world.handedBack;
    engine::Object::Destroy(asset);
    request();
  };
  request = [&] { loader->queue.push_back({world.files[next++ % kFrameAssets], done}); };
  for (int i = 0; i < kFrameQueued; ++i) request();
  world.Warm();
  long before = bench::AllocationCount();
  for (auto _ : state) {
    world.player->Step(1.0 / 30);
    benchmark::DoNotOptimize(loader->loading);
  }
  bench::ReportAllocsPerIteration(state, before);
  HandedBackPerFrame(state, world);
  if (world.failed || world.handedBack == 0) state.SkipWithError("loads failed");
}
BENCHMARK(BM_FrameStep_PlainLoader);

// One frame's queue work at 1,000 queued: a UI request to the head, another to the tail, and
// the load that ended makes room for the head one.
void BM_QueueFrame_ResourceManager(benchmark::State& state) {
  RequestQueue queue;  // the manager's requestList
  for (int i = 0; i < 1000; ++i) queue.push_back(std::make_shared<AsyncLoadRequest>());
  auto ui = std::make_shared<AsyncLoadRequest>();
  auto other = std::make_shared<AsyncLoadRequest>();
  long before = bench::AllocationCount();
  for (auto _ : state) {
    queue.push_front(ui);
    queue.push_back(other);
    queue.pop_front();
    queue.pop_front();
    benchmark::DoNotOptimize(queue.size());
  }
  bench::ReportAllocsPerIteration(state, before);
}
BENCHMARK(BM_QueueFrame_ResourceManager);

// The same operations on std::deque, the standard double-ended queue.
void BM_QueueFrame_Deque(benchmark::State& state) {
  std::deque<std::shared_ptr<AsyncLoadRequest>> queue;
  for (int i = 0; i < 1000; ++i) queue.push_back(std::make_shared<AsyncLoadRequest>());
  auto ui = std::make_shared<AsyncLoadRequest>();
  auto other = std::make_shared<AsyncLoadRequest>();
  long before = bench::AllocationCount();
  for (auto _ : state) {
    queue.push_front(ui);
    queue.push_back(other);
    queue.pop_front();
    queue.pop_front();
    benchmark::DoNotOptimize(queue.size());
  }
  bench::ReportAllocsPerIteration(state, before);
}
BENCHMARK(BM_QueueFrame_Deque);

constexpr int kRows = 50000;

std::string RowPath(int i) { return "guiresource/uipanel/panel" + std::to_string(i) + "/texture_" + std::to_string(i * 7) + ".png"; }

// What callers pass: mixed case, sometimes another extension.
std::vector<std::string> Queries() {
  std::vector<std::string> q;
  for (int i = 0; i < 1024; ++i) {
    int row = (i * 48271) % kRows;
    std::string p = "GUIResource/UIPanel/Panel" + std::to_string(row) + "/Texture_" + std::to_string(row * 7) + ".png";
    q.push_back(p);
  }
  return q;
}

void BM_IndexLookup_ResourceConfig(benchmark::State& state) {
  std::string text = "ID\tPath\tAssetBundlePath\r\n";
  for (int i = 0; i < kRows; ++i) text += std::to_string(i + 1) + "\t" + RowPath(i) + "\tui/b" + std::to_string(i % 64) + ".bytes\r\n";
  auto index = ResourceConfig::New();
  index->LoadConfig(text);
  std::vector<std::string> queries = Queries();
  std::size_t i = 0, found = 0;
  long before = bench::AllocationCount();
  for (auto _ : state) {
    const ResourceTab* row = index->FindTab(queries[i++ & 1023]);
    found += row != nullptr;
    benchmark::DoNotOptimize(row);
  }
  bench::ReportAllocsPerIteration(state, before);
  if (static_cast<benchmark::IterationCount>(found) != state.iterations()) state.SkipWithError("missed rows");
  ResourceConfig::Instance.reset();
}
BENCHMARK(BM_IndexLookup_ResourceConfig);

// The same normalisation (lower case, extension cut) into a reused buffer, then a lookup in
// std::unordered_map<std::string>.
void BM_IndexLookup_UnorderedMapNormalised(benchmark::State& state) {
  struct Row {
    int id;
    int bundle;
  };
  std::unordered_map<std::string, Row> index;
  for (int i = 0; i < kRows; ++i) {
    std::string p = RowPath(i);
    index.emplace(p.substr(0, p.rfind('.')), Row{i + 1, i % 64});
  }
  std::vector<std::string> queries = Queries();
  std::string key;
  std::size_t i = 0, found = 0;
  long before = bench::AllocationCount();
  for (auto _ : state) {
    std::string_view q = queries[i++ & 1023];
    std::size_t dot = q.rfind('.');
    if (dot != std::string_view::npos) q = q.substr(0, dot);
    key.assign(q);
    for (char& c : key)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    auto it = index.find(key);
    found += it != index.end();
    benchmark::DoNotOptimize(it);
  }
  bench::ReportAllocsPerIteration(state, before);
  if (static_cast<benchmark::IterationCount>(found) != state.iterations()) state.SkipWithError("missed rows");
}
BENCHMARK(BM_IndexLookup_UnorderedMapNormalised);

void BM_IndexLookup_MapOfRawPaths(benchmark::State& state) {
  struct Row {
    int id;
    int bundle;
  };
  std::map<std::string, Row> index;
  for (int i = 0; i < kRows; ++i) index.emplace(RowPath(i), Row{i + 1, i % 64});
  // The baseline does no case folding: it is handed the stored spelling.
  std::vector<std::string> queries;
  for (int k = 0; k < 1024; ++k) queries.push_back(RowPath((k * 48271) % kRows));
  std::size_t i = 0, found = 0;
  long before = bench::AllocationCount();
  for (auto _ : state) {
    auto it = index.find(queries[i++ & 1023]);
    found += it != index.end();
    benchmark::DoNotOptimize(it);
  }
  bench::ReportAllocsPerIteration(state, before);
  if (static_cast<benchmark::IterationCount>(found) != state.iterations()) state.SkipWithError("missed rows");
}
BENCHMARK(BM_IndexLookup_MapOfRawPaths);

}  // namespace

BENCHMARK_MAIN();
