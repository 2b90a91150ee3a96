// The whole client's CPU time per frame in the sample world with a crowd of monsters (250, 500,
// 750 and 1,000, half of them walking to and fro over the walk map) against the same world
// without the crowd; "us/role" is the crowd's time a frame over the empty world's, per role,
// which stays flat while the frame's work grows in step with the crowd. Both
// run as users run them: sample-server and mmoclient as processes on the packed sample package,
// on the fixed clock, so every run of a world plays the same frames.
//
// A run's CPU time holds its start-up and its end, which are no part of a frame in the map. So
// each world runs twice, to frame kRolesIn (the crowd is in the registries by then) and that
// many frames more; the difference of the two CPU times (the client's user and system time,
// every thread, from wait4) over those frames is its time a frame with the roles in. A frame of
// the empty world costs a few percent of the crowd's, so it runs five times as many frames, or
// the noise of its start-up would swamp them. The four runs of an iteration alternate between
// the worlds, so a busy machine weighs on both alike.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ProcessSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRolesIn = 400;       // a burst of 1,000 is drained by frame 350
constexpr int kCrowdFrames = 600;   // 20 s of game time
constexpr int kEmptyFrames = 3000;  // 100 s

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// One sample world: sample-server (with or without the crowd) and a copy of the package whose
// web configuration points at it. The server serves every client run of the world.
class World {
 public:
  World(const fs::path& dir, int crowd) : dir_(dir), crowd_(crowd) {
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "served");
    fs::copy(MM_PACKAGE_DIR, dir_ / "package", fs::copy_options::recursive);
    std::vector<std::string> argv{MM_SERVER_EXE, "--port", "0", "--root", (dir_ / "served").string(), "--game-port", "0"};
    if (crowd_ > 0) argv.insert(argv.end(), {"--crowd", std::to_string(crowd_)});
    server_ = std::make_unique<apptest::ChildProcess>(argv, (dir_ / "server.log").string());
    std::string webPort, gamePort;
    if (!server_->started() || !server_->ReadLine(webPort) || !server_->ReadLine(gamePort) || webPort.empty()) {
      error_ = "sample-server did not start: " + ReadText(dir_ / "server.log");
      return;
    }
    const fs::path config = dir_ / "package" / "GameConfig.txt";
    std::string text = ReadText(config);
    const std::string host = "http://127.0.0.1:";
    std::size_t at = text.find(host);
    if (at == std::string::npos) {
      error_ = "GameConfig.txt has no loopback web configuration";
      return;
    }
    std::size_t end = at + host.size();
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    text.replace(at, end - at, host + webPort);
    std::ofstream(config, std::ios::binary | std::ios::trunc) << text;
  }
  ~World() {
    server_.reset();
    fs::remove_all(dir_);
  }

  const std::string& error() const { return error_; }

  // The client's CPU time of a run of `frames` frames on a fresh writable folder (a player who
  // chose English before), or a negative number with `error` set.
  double Run(int frames) {
    const fs::path data = dir_ / "data";
    fs::remove_all(data);
    fs::create_directories(data);
    std::ofstream(data / "prefs.json") << R"({"Language": {"s": "En"}})";
    apptest::ChildProcess client({MM_CLIENT_EXE, "--package", (dir_ / "package").string(), "--data", data.string(),
                                  "--fixed-clock", "--frames", std::to_string(frames), "--log-level", "error"},
                                 (dir_ / "client.log").string());
    double cpu = -1;
    const std::string summary = client.ReadAll();
    const int status = client.started() ? client.Wait(&cpu) : -1;
    registry_ = RegistryCount(summary);
    if (status != 0 || registry_ < crowd_) {
      error_ = "the run of " + std::to_string(frames) + " frames with a crowd of " + std::to_string(crowd_) +
               " ended with status " + std::to_string(status) + " before its roles were in:\n" + summary;
      return -1;
    }
    return cpu;
  }

  // The roles in the registry at the end of the last run (the summary's "registry N roles"), -1
  // when the summary has none.
  int registry() const { return registry_; }
  int crowd() const { return crowd_; }
  void Fail(std::string why) { error_ = std::move(why); }

 private:
  fs::path dir_;
  static int RegistryCount(const std::string& summary) {
    const std::string word = "registry ";
    const std::size_t at = summary.find(word);
    if (at == std::string::npos) return -1;
    return std::atoi(summary.c_str() + at + word.size());
  }

  int crowd_;
  int registry_ = -1;
  std::unique_ptr<apptest::ChildProcess> server_;
  std::string error_;
};

// The benchmark's folder, gone with the worlds in it.
struct Folder {
  fs::path path;
  ~Folder() { fs::remove_all(path); }
};

void BM_ClientFrameWithCrowdOverEmptyWorld(benchmark::State& state) {
  const Folder base{fs::temp_directory_path() / ("mm_crowd_bench_" + std::to_string(getpid()))};
  const int crowdSize = static_cast<int>(state.range(0));
  World crowd(base.path / "crowd", crowdSize), empty(base.path / "empty", 0);
  for (const World* w : {&crowd, &empty})
    if (!w->error().empty()) {
      state.SkipWithError(w->error().c_str());
      return;
    }
  double crowdCpu = 0, emptyCpu = 0;
  for (auto _ : state) {
    // Alternating, so that the machine's load falls on both worlds alike.
    const double emptyShort = empty.Run(kRolesIn), crowdShort = crowd.Run(kRolesIn);
    const double emptyLong = empty.Run(kRolesIn + kEmptyFrames), crowdLong = crowd.Run(kRolesIn + kCrowdFrames);
    // Every role the server announced is in the registry: the empty world's and the crowd.
    if (crowd.error().empty() && empty.error().empty() && crowd.registry() != empty.registry() + crowd.crowd())
      crowd.Fail("the crowd's registry holds " + std::to_string(crowd.registry()) + " roles, not the empty world's " +
                 std::to_string(empty.registry()) + " and " + std::to_string(crowd.crowd()));
    for (const World* w : {&crowd, &empty})
      if (!w->error().empty()) {
        state.SkipWithError(w->error().c_str());
        return;
      }
    const double crowdFrame = (crowdLong - crowdShort) / kCrowdFrames;
    const double emptyFrame = (emptyLong - emptyShort) / kEmptyFrames;
    state.SetIterationTime(crowdFrame);
    crowdCpu += crowdFrame;
    emptyCpu += emptyFrame;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["crowd_ms/frame"] = crowdCpu / n * 1e3;
  state.counters["empty_ms/frame"] = emptyCpu / n * 1e3;
  state.counters["crowd/empty"] = crowdCpu / emptyCpu;
  state.counters["us/role"] = (crowdCpu - emptyCpu) / n / crowdSize * 1e6;
}

// One iteration is four client runs of a few seconds each; the reported time is the crowd's CPU
// time a frame.
BENCHMARK(BM_ClientFrameWithCrowdOverEmptyWorld)
    ->Arg(250)
    ->Arg(500)
    ->Arg(750)
    ->Arg(1000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
