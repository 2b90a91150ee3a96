// The resource manager's per-frame step with 1,000 queued requests and 10 loads in flight, and
// the queue work of a frame in which one load ends and two requests arrive (one of the UI, at
// the head), against a std::vector queue with front inserts. The index lookup by resource path
// (lower-casing, extension cut, string hash) over 50,000 rows, against a std::map<std::string>
// lookup of the raw path. "allocs/iter" counts heap allocations inside the timed loop.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/AsyncOperation.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "resource/ResourceConfig.h"
#include "resource/RequestQueue.h"
#include "resource/ResourceManager.h"

namespace {

std::atomic<long> g_allocs{0};

void ReportAllocs(benchmark::State& state, long before) {
  state.counters["allocs/iter"] =
      benchmark::Counter(static_cast<double>(g_allocs.load() - before) / static_cast<double>(state.iterations()));
}

// The manager with 10 loads that never finish and 1,000 requests behind them.
struct BusyManager {
  engine::Engine engine;
  ResourceManager* rm = nullptr;
  BusyManager() {
    engine::AsyncOperation::set_latencyFrames(1 << 30);
    rm = engine::GameObject::Create("Game")->AddComponent<ResourceManager>();
    for (int i = 0; i < 1010; ++i)
      rm->Load("bench/asset" + std::to_string(i) + ".txt", LoadCachType::Obj, engine::Variant(), AsyncLoadCallBack());
    rm->Update();  // ten start; their opens wait for ever
  }
};

void BM_FrameStep_ResourceManager(benchmark::State& state) {
  BusyManager busy;
  if (busy.rm->LoadingCount != 10 || busy.rm->requestList.size() != 1000) state.SkipWithError("setup");
  long before = g_allocs.load();
  for (auto _ : state) {
    busy.rm->Update();
    benchmark::DoNotOptimize(busy.rm->LoadingCount);
  }
  ReportAllocs(state, before);
}
BENCHMARK(BM_FrameStep_ResourceManager);

// The obvious manager state: a vector queue and the same per-frame decisions.
struct VectorManager {
  std::vector<std::shared_ptr<AsyncLoadRequest>> queue;
  int loading = 10, maxLoading = 10;
  bool levelLoad = false, changeScene = false;
  void Step() {
    if (levelLoad || changeScene) return;
    for (int slot = loading; slot < maxLoading && !queue.empty(); ++slot) {
      queue.erase(queue.begin());
      ++loading;
    }
  }
};

void BM_FrameStep_VectorBaseline(benchmark::State& state) {
  VectorManager m;
  for (int i = 0; i < 1000; ++i) m.queue.push_back(std::make_shared<AsyncLoadRequest>());
  long before = g_allocs.load();
  for (auto _ : state) {
    m.Step();
    benchmark::DoNotOptimize(m.loading);
  }
  ReportAllocs(state, before);
}
BENCHMARK(BM_FrameStep_VectorBaseline);

// One frame's queue work at 1,000 queued: a UI request to the head, another to the tail, and
// the load that ended makes room for the head one.
void BM_QueueFrame_ResourceManager(benchmark::State& state) {
  RequestQueue queue;  // the manager's requestList
  for (int i = 0; i < 1000; ++i) queue.push_back(std::make_shared<AsyncLoadRequest>());
  auto ui = std::make_shared<AsyncLoadRequest>();
  auto other = std::make_shared<AsyncLoadRequest>();
  long before = g_allocs.load();
  for (auto _ : state) {
    queue.push_front(ui);
    queue.push_back(other);
    queue.pop_front();
    queue.pop_front();
    benchmark::DoNotOptimize(queue.size());
  }
  ReportAllocs(state, before);
}
BENCHMARK(BM_QueueFrame_ResourceManager);

// The same operations on std::deque, the standard double-ended queue.
void BM_QueueFrame_Deque(benchmark::State& state) {
  std::deque<std::shared_ptr<AsyncLoadRequest>> queue;
  for (int i = 0; i < 1000; ++i) queue.push_back(std::make_shared<AsyncLoadRequest>());
  auto ui = std::make_shared<AsyncLoadRequest>();
  auto other = std::make_shared<AsyncLoadRequest>();
  long before = g_allocs.load();
  for (auto _ : state) {
    queue.push_front(ui);
    queue.push_back(other);
    queue.pop_front();
    queue.pop_front();
    benchmark::DoNotOptimize(queue.size());
  }
  ReportAllocs(state, before);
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
  long before = g_allocs.load();
  for (auto _ : state) {
    const ResourceTab* row = index->FindTab(queries[i++ & 1023]);
    found += row != nullptr;
    benchmark::DoNotOptimize(row);
  }
  ReportAllocs(state, before);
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
  long before = g_allocs.load();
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
  ReportAllocs(state, before);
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
  long before = g_allocs.load();
  for (auto _ : state) {
    auto it = index.find(queries[i++ & 1023]);
    found += it != index.end();
    benchmark::DoNotOptimize(it);
  }
  ReportAllocs(state, before);
  if (static_cast<benchmark::IterationCount>(found) != state.iterations()) state.SkipWithError("missed rows");
}
BENCHMARK(BM_IndexLookup_MapOfRawPaths);

}  // namespace

__attribute__((noinline)) void* operator new(std::size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

BENCHMARK_MAIN();
