// Cutting: frames of 20-byte and 64 KiB bodies fed in 4096-byte reads through FrameCutter,
// against walking the same frames in place in one buffer that holds the whole stream; both copy
// each body into a buffer of its own (one allocation per body), so the figure is the cost of
// assembling across reads. Dispatch: one pass of 100, 1,000 and 10,000 queued messages to a
// trivial Lua handler, against calling the kept handler as often with the same bodies.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchScriptSource.h"
#include "core/CorePorts.h"
#include "core/LuaManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "lua/Function.h"
#include "net/MessageFrame.h"
#include "net/NetModule.h"
#include "net/NetWorkManager.h"

namespace {

std::vector<std::uint8_t> Stream(std::size_t bodySize, std::size_t totalBytes) {
  std::vector<std::uint8_t> body(bodySize, 0x5A), stream;
  while (stream.size() < totalBytes) {
    std::vector<std::uint8_t> frame = MakeMessageFrame(7, body);
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  return stream;
}

void Cut(benchmark::State& state) {
  const std::vector<std::uint8_t> stream = Stream(static_cast<std::size_t>(state.range(0)), 4 << 20);
  FrameCutter cutter;
  std::size_t frames = 0;
  for (auto _ : state) {
    for (std::size_t at = 0; at < stream.size(); at += FrameCutter::kReadSize) {
      const std::size_t n = std::min(FrameCutter::kReadSize, stream.size() - at);
      cutter.Append(stream.data() + at, n, [&](std::int32_t, const std::uint8_t* b, std::size_t len) {
        std::vector<std::uint8_t> body(b, b + len);
        benchmark::DoNotOptimize(body.data());
        ++frames;
      });
    }
  }
  benchmark::DoNotOptimize(frames);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}

void WalkInPlace(benchmark::State& state) {
  const std::vector<std::uint8_t> stream = Stream(static_cast<std::size_t>(state.range(0)), 4 << 20);
  std::size_t frames = 0;
  for (auto _ : state) {
    std::size_t at = 0;
    while (stream.size() - at >= kFrameHeaderSize) {
      std::int32_t length;
      std::memcpy(&length, stream.data() + at + 2, 4);
      if (stream.size() - at < static_cast<std::size_t>(length)) break;
      std::vector<std::uint8_t> body(stream.data() + at + kFrameHeaderSize, stream.data() + at + length);
      benchmark::DoNotOptimize(body.data());
      at += static_cast<std::size_t>(length);
      ++frames;
    }
  }
  benchmark::DoNotOptimize(frames);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}

BENCHMARK(Cut)->Arg(20)->Arg(64 << 10);
BENCHMARK(WalkInPlace)->Arg(20)->Arg(64 << 10);

// One engine with a Lua host and the connection for the dispatch benchmarks.
struct Fixture {
  static bool Registered() {
    engine::RegisterModules({&NetModule()});
    return true;
  }
  Fixture() {
    res.texts["ulua/lua/Main.bytes"] = "count = 0 function OnMsg(body) count = count + 1 end function Main() end";
    CorePorts::SetTextSource(&res);
    host = engine::GameObject::Create("GameStart")->AddComponent<LuaManager>();
    handler = host->GetFunction("OnMsg");
    net = std::make_shared<NetWorkManager>();
    net->RegistProtocol(9, "OnMsg");
  }
  bool registered = Registered();
  BenchResources res;
  engine::Engine engine;
  LuaManager* host = nullptr;
  std::shared_ptr<lua::Function> handler;
  std::shared_ptr<NetWorkManager> net;
};

Fixture& F() {
  static Fixture f;
  return f;
}

const std::vector<std::uint8_t> kBody(20, 0x41);

void DispatchPass(benchmark::State& state) {
  NetWorkManager& net = *F().net;
  const auto n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < n; ++i) net.Receive(9, kBody);
    state.ResumeTiming();
    net.UpdateMsg();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void KeptHandler(benchmark::State& state) {
  const lua::Function& fn = *F().handler;
  const auto n = static_cast<int>(state.range(0));
  std::vector<std::vector<std::uint8_t>> bodies(static_cast<std::size_t>(n), kBody);
  for (auto _ : state) {
    for (const auto& b : bodies) fn.CallR<void>(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
  }
  state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(DispatchPass)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(KeptHandler)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
BENCHMARK_MAIN();
