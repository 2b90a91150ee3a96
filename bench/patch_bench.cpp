// Patch store and downloader hot paths, each against a baseline in the same run:
// - download of a 256 MiB file from a loopback server through CustomDownloader (worker thread,
//   flushed blocks, main-thread hand-over) against plain libcurl writing to a file;
// - GrayFix::GetFileFolderPath over 50,000 files with 10 versions each on a 20-node chain
//   against the same answer from a map of file keys to versions parsed once;
// - unpack of a 200 MiB package of 2,000 members (PatchPackage::UnpackTo, path checks included)
//   against writing the same bytes to the same files with plain writes from memory. The
//   "longest_member_ms" counter is the longest single member, the largest stretch the main
//   thread spends without returning to the callback;
// - the package updater's comparison and priority sort of a 5,000-row list (ForceAutoFix::
//   CompareVersion, preference lookups included) against a plain std::stable_sort of the same
//   ids by the same priorities;
// - the updater's unpack of a 50 MiB package from memory (checks, temporary files moved into
//   place) against plain writes of the same members to the same files;
// - the mini client's budgeted unpack of the 200 MiB package (104,857,600 bytes a frame, each member
//   renamed into place) against the same plain writes; "longest_frame_ms" is the longest frame.
#include <benchmark/benchmark.h>

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <curl/curl.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/log/Log.h"
#include "resource/CustomDownloader.h"
#include "resource/ForceAutoFix.h"
#include "resource/GrayFix.h"
#include "resource/PatchPackage.h"

namespace fs = std::filesystem;

namespace {

// ---- Download

constexpr std::size_t kFileBytes = std::size_t{256} << 20;

// Serves the large file from a 1 MiB pattern repeated 256 times, so the body is never held whole
// in memory. The handlers and the listening thread capture this, so the object must stay where it
// was constructed.
class Server {
 public:
  Server() : pattern_(std::size_t{1} << 20, '\0') {
    // The cast keeps the low byte: i = 0 gives 7, i = 1 gives 138, i = 2 gives 269 - 256 = 13.
    for (std::size_t i = 0; i < pattern_.size(); ++i) pattern_[i] = static_cast<char>(i * 131 + 7);
    server_.Get("/big.bytes", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(kFileBytes, "application/octet-stream",
                               [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                 // A write stops at the end of the pattern even if more was asked
                                 // for, and the library calls again for the rest. Offset 1,048,000
                                 // with length 4096 leaves 576 bytes in the pattern, so 576 are
                                 // sent.
                                 std::size_t at = offset % pattern_.size();
                                 std::size_t n = std::min(length, pattern_.size() - at);
                                 return sink.write(pattern_.data() + at, n);
                               });
    });
    // Binding happens on the constructing thread, before the listener starts, so the port is known
    // when Url is first called.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~Server() {
    // stop has to come before join: it makes the listening call return, and without it join would
    // wait forever.
    server_.stop();
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/big.bytes"; }

 private:
  std::string pattern_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// Started by whichever download benchmark runs first and shared by both, so they fetch from the
// same server.
Server& TheServer() {
  static Server server;
  return server;
}

fs::path Target(const char* name) { return fs::temp_directory_path() / ("mm_bench_patch_" + std::string(name)); }

void BM_CustomDownloader(benchmark::State& state) {
  const std::string url = TheServer().Url();
  const fs::path target = Target("downloader.bytes");
  for (auto _ : state) {
    // Clears the finished file and the ".temp" one outside the timing, so that an iteration does
    // not begin with the files of the one before.
    state.PauseTiming();
    fs::remove(target);
    fs::remove(target.string() + ".temp");
    state.ResumeTiming();
    // The callbacks hold references to these two locals, so the iteration must not end before one
    // of them is set. Completion is the progress report whose current size equals the total.
    bool done = false, failed = false;
    CustomDownloader::download(
        CustomDownloader::DownloadUnit(url, target.string()),
        [&](int64_t cur, int64_t all) { done = cur == all; }, nullptr,
        [&](const CustomDownloader::DownloadUnit&, const std::string&) { failed = true; });
    // The hand-over as a 60 fps main loop would run it.
    while (!done && !failed) {
      std::this_thread::sleep_for(std::chrono::microseconds(500));
      CustomDownloader::DeliverPending();
    }
    if (failed) state.SkipWithError("download failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
  CustomDownloader::stop();
  fs::remove(target);
}

size_t WriteToFile(char* data, size_t size, size_t count, void* file) {
  // curl treats a return value other than the byte count it passed as a write error and aborts.
  // fwrite returns items, which equals bytes because curl passes a size of 1.
  return std::fwrite(data, size, count, static_cast<std::FILE*>(file));
}

void BM_PlainCurlToFile(benchmark::State& state) {
  const std::string url = TheServer().Url();
  const fs::path target = Target("curl.bytes");
  curl_global_init(CURL_GLOBAL_DEFAULT);
  for (auto _ : state) {
    std::FILE* file = std::fopen(target.c_str(), "wb");
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteToFile);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, file);
    CURLcode code = curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    // Closing is inside the timed part because it flushes what stdio still buffers; leaving it out
    // would make the baseline look faster than it is.
    std::fclose(file);
    if (code != CURLE_OK) state.SkipWithError("curl failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
  fs::remove(target);
}

// Real time is used since the server, and the downloader's worker, run on other threads whose work
// the benchmark thread's CPU time would miss. Four iterations move 1 GiB in total.
BENCHMARK(BM_PlainCurlToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_CustomDownloader)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// ---- Folder lookup

constexpr int kFiles = 50000, kVersionsPerFile = 10, kChain = 20;
// The client version for the lookups, node 15 of the 20: versions 16 to 20 are newer than the
// client and must be passed over.
const std::string kResourceVersion = "1.0.0.15";

std::string VersionOf(int i) { return "1.0.0." + std::to_string(i); }
// Stored keys are lower case and end in ".bytes", while PathOf gives mixed case and ".prefab". A
// lookup therefore has to convert the path before it can match.
std::string KeyOf(int file) { return "bundles/ui/panel_" + std::to_string(file) + ".bytes"; }
std::string PathOf(int file) { return "Bundles/UI/Panel_" + std::to_string(file) + ".prefab"; }
// Ten distinct chain versions per file, ascending.
std::vector<int> VersionsOfFile(int file) {
  std::vector<int> out;
  // Steps of 2 round a ring of 20: file 0 gets 1, 3, ... 19 and file 1 gets 2, 4, ... 20. Every
  // file thus has versions on both sides of the client's 15.
  for (int k = 0; k < kVersionsPerFile; ++k) out.push_back(1 + (file + k * 2) % kChain);
  std::sort(out.begin(), out.end());
  // Removes nothing with the present constants, since ten steps of 2 do not come round the ring.
  // It keeps the list distinct if more versions or a shorter chain are chosen.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Built on first use and kept until the process ends, so the 500,000 records are made once, before
// the timed loop.
GrayFix& Store() {
  static GrayFix* fix = [] {
    auto* g = new GrayFix();
    std::string data;
    for (int i = 1; i < kChain; ++i) data += VersionOf(i) + "|" + VersionOf(i + 1) + "|a_0123456789abcdef0123456789abcdef;";
    g->SetFixData(data, "", "");
    for (int f = 0; f < kFiles; ++f)
      for (int v : VersionsOfFile(f)) g->RecordFixedFile(KeyOf(f), VersionOf(v));
    return g;
  }();
  return *fix;
}

std::vector<std::string> Paths() {
  std::vector<std::string> p;
  // 7919 shares no factor with 50,000, so the product modulo kFiles visits each file exactly once
  // in scattered order: 0, 7919, 15838 and so on. Neighbouring lookups then do not hit
  // neighbouring keys. The largest product, about 396 million, fits an int.
  for (int f = 0; f < kFiles; ++f) p.push_back(PathOf((f * 7919) % kFiles));
  return p;
}

void BM_GetFileFolderPath(benchmark::State& state) {
  GrayFix& fix = Store();
  const auto paths = Paths();
  std::size_t i = 0, found = 0;
  for (auto _ : state) {
    std::string folder = fix.GetFileFolderPath(paths[i], kResourceVersion);
    found += !folder.empty();
    benchmark::DoNotOptimize(folder);
    if (++i == paths.size()) i = 0;
  }
  // The share of lookups that gave a folder. Equal values here and in the baseline show that both
  // answer equally often; the folder names themselves are not compared.
  state.counters["found"] = benchmark::Counter(static_cast<double>(found) / static_cast<double>(state.iterations()));
}

// The obvious form over stored versions parsed once: per file a list of (parsed version, text),
// each comparison four integer compares, each chain step a lookup by version text.
struct NaiveStore {
  struct Version {
    int part[4] = {};
    std::string text;
  };
  // One version of the chain with a link back to the one before it; an empty last marks the start
  // of the chain.
  struct Node {
    std::string version;
    std::string last;
  };
  std::unordered_map<std::string, Node> graph;
  std::unordered_map<std::string, std::vector<Version>> table;

  static Version Parse(const std::string& s) {
    Version v;
    v.text = s;
    // Parts the text does not supply stay 0, so "1.2" compares as 1.2.0.0. The text is kept too,
    // as the graph is keyed by it and the folder name is made from it.
    std::sscanf(s.c_str(), "%d.%d.%d.%d", &v.part[0], &v.part[1], &v.part[2], &v.part[3]);
    return v;
  }
  // True when x is at least as new as y. The first three parts decide by greater-than and the last
  // by greater-or-equal, so equal versions give true; that makes it unfit as a sort comparator.
  static bool Compare(const Version& x, const Version& y) {
    for (int i = 0; i < 3; ++i)
      if (x.part[i] != y.part[i]) return x.part[i] > y.part[i];
    return x.part[3] >= y.part[3];
  }
  // Tells whether file is the client's own version or an ancestor of it, by walking back through
  // last. A client at 15 reaches 14 in one step. The links must not form a cycle, or a version
  // absent from the walk would keep it going forever.
  bool IsSub(const std::string& client, const std::string& file) const {
    // A version unknown to the graph is accepted without a walk, leaving the decision to the
    // numeric comparison alone.
    if (!graph.count(client) || !graph.count(file)) return true;
    std::string at = client;
    for (;;) {
      auto it = graph.find(at);
      if (it == graph.end()) return false;
      if (it->second.version == file) return true;
      if (it->second.last.empty()) return false;
      at = it->second.last;
    }
  }
  // The client version comes as text, as it does to GetFileFolderPath.
  std::string Folder(const std::string& path, const std::string& clientVersion) const {
    const Version version = Parse(clientVersion);
    // "Bundles/UI/Panel_7.prefab" becomes "bundles/ui/panel_7.bytes". A path without a dot is kept
    // whole and gets the ending appended.
    std::string key = path.substr(0, path.rfind('.')) + ".bytes";
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // plain char can give for bytes above 127.
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = table.find(key);
    if (it == table.end()) return "";
    // Walks from newest to oldest and returns the first match, so the lists must be ascending. For
    // file 0 and client 15, versions 19 and 17 are refused as newer and 15 is returned; an
    // odd-numbered file gives 14.
    for (auto v = it->second.rbegin(); v != it->second.rend(); ++v)
      if (Compare(version, *v) && IsSub(version.text, v->text)) return "versiondata/" + v->text;
    return "";
  }
};

NaiveStore& Naive() {
  static NaiveStore* s = [] {
    auto* n = new NaiveStore();
    // The same chain as in Store, stored backwards: each node names its predecessor, and node 1
    // has none.
    for (int i = 1; i <= kChain; ++i) n->graph[VersionOf(i)] = {VersionOf(i), i > 1 ? VersionOf(i - 1) : ""};
    for (int f = 0; f < kFiles; ++f)
      for (int v : VersionsOfFile(f)) n->table[KeyOf(f)].push_back(NaiveStore::Parse(VersionOf(v)));
    return n;
  }();
  return *s;
}

void BM_NaiveFolderLookup(benchmark::State& state) {
  NaiveStore& naive = Naive();
  const auto paths = Paths();
  std::size_t i = 0, found = 0;
  for (auto _ : state) {
    std::string folder = naive.Folder(paths[i], kResourceVersion);
    found += !folder.empty();
    benchmark::DoNotOptimize(folder);
    if (++i == paths.size()) i = 0;
  }
  state.counters["found"] = benchmark::Counter(static_cast<double>(found) / static_cast<double>(state.iterations()));
}

BENCHMARK(BM_NaiveFolderLookup);
BENCHMARK(BM_GetFileFolderPath);

// ---- Unpack

constexpr int kMembers = 2000;
// The division rounds down: 209,715,200 / 2000 gives 104,857, so the members add up to 209,714,000
// bytes. The byte counters multiply these constants for that reason and do not use 200 MiB.
constexpr std::size_t kMemberBytes = (std::size_t{200} << 20) / kMembers;

// The members stay in memory for the plain writes, and the same members encoded lie on disk for
// the two unpackers. The process id in the directory name keeps concurrent runs apart.
struct UnpackData {
  fs::path dir = fs::temp_directory_path() / ("mm_bench_unpack_" + std::to_string(::getpid()));
  std::vector<PatchPackage::Member> members;
  std::string package;
  UnpackData() {
    fs::create_directories(dir);
    // Spreads the members over 20 directories of 100 files. Member 27 is "ui/d7/m27.bytes", filled
    // with 'b'.
    for (int i = 0; i < kMembers; ++i)
      members.push_back({"ui/d" + std::to_string(i % 20) + "/m" + std::to_string(i) + ".bytes",
                         std::string(kMemberBytes, static_cast<char>('a' + i % 26))});
    package = (dir / "p.bytes").string();
    std::FILE* f = std::fopen(package.c_str(), "wb");
    std::string bytes = PatchPackage::Encode(members);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  ~UnpackData() { fs::remove_all(dir); }
};

UnpackData& Unpack() {
  static UnpackData data;
  return data;
}

void BM_PlainWritesOfTheMembers(benchmark::State& state) {
  UnpackData& d = Unpack();
  for (auto _ : state) {
    const fs::path out = d.dir / "plain";
    for (const auto& m : d.members) {
      // Called for every member, as an unpacker that knows no directories in advance would have
      // to; after the first file of a directory it finds the path already there.
      fs::create_directories((out / m.path).parent_path());
      std::FILE* f = std::fopen((out / m.path).c_str(), "wb");
      std::fwrite(m.data.data(), 1, m.data.size(), f);
      std::fclose(f);
    }
    // The tree is removed with the clock stopped, so each iteration creates new files and does not
    // overwrite old ones.
    state.PauseTiming();
    fs::remove_all(out);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kMembers * kMemberBytes));
}

void BM_PatchPackageUnpack(benchmark::State& state) {
  UnpackData& d = Unpack();
  // Kept across iterations, so the counter is the worst gap of the whole run and not an average.
  double longest = 0;
  for (auto _ : state) {
    const std::string out = (d.dir / "unpacked").string();
    auto last = std::chrono::steady_clock::now();
    // Measures the gap between successive callbacks. The first gap starts before UnpackTo is
    // entered and so includes its opening work; time after the last callback is not counted.
    std::string error = PatchPackage::UnpackTo(d.package, out, [&](const std::string&) {
      auto now = std::chrono::steady_clock::now();
      longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
      last = now;
    });
    if (!error.empty()) state.SkipWithError(error.c_str());
    state.PauseTiming();
    fs::remove_all(out);
    state.ResumeTiming();
  }
  state.counters["longest_member_ms"] = longest;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kMembers * kMemberBytes));
}

// The mini client's unpack: the same package a frame's budget at a time (the downloader's
// 104,857,600 bytes), each member written aside and renamed into place.
void BM_MiniClientBudgetedUnpack(benchmark::State& state) {
  UnpackData& d = Unpack();
  double longest = 0;
  int frames = 0;
  for (auto _ : state) {
    const std::string out = (d.dir / "mini").string();
    PatchPackage::Unpacker unpacker;
    unpacker.viaTemp = true;
    std::string error = unpacker.Open(d.package, out);
    std::vector<std::string> written;
    // Reset for each iteration, so the counter gives the frames of the last unpack, while longest
    // covers all of them.
    frames = 0;
    // An error from Open or NextWithin ends the loop through the same string, so a failed unpack
    // cannot spin here.
    while (error.empty() && !unpacker.finished()) {
      const auto start = std::chrono::steady_clock::now();
      // 1,000 members are 104,857,000 bytes and fit in one budget, with 600 bytes to spare. The
      // whole package is thus just under two budgets.
      error = unpacker.NextWithin(104857600, written);
      longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      ++frames;
    }
    if (!error.empty()) state.SkipWithError(error.c_str());
    state.PauseTiming();
    // The unpacker is closed before its output tree is removed, and neither step is timed.
    unpacker.Close();
    fs::remove_all(out);
    state.ResumeTiming();
  }
  state.counters["longest_frame_ms"] = longest;
  state.counters["frames"] = frames;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kMembers * kMemberBytes));
}

BENCHMARK(BM_PlainWritesOfTheMembers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_PatchPackageUnpack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_MiniClientBudgetedUnpack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// ---- Package updater

constexpr int kPackageRows = 5000;

// Sets up an engine, a package table and stored versions so that CompareVersion has both current
// and outdated rows to sort out. The component and the plain baseline read this same data.
struct UpdaterData {
  engine::Engine engine;
  ForceAutoFix* fix = nullptr;
  std::shared_ptr<ResPackageConfig> config;
  UpdaterData() : engine(Config()) {
    // Discards log output, so that writing messages does not enter the timings. The destructor
    // restores the default sink while the engine still exists.
    engine::SetLogSink([](engine::LogType, std::string_view, std::string_view) {});
    config = ResPackageConfig::Create();
    std::string text = "ID\tLoadPoint\tPriority\tForceUpdate\tVersion\tSize\tMd5\tPaths";
    for (int i = 0; i < kPackageRows; ++i) {
      // Load points cycle through 0, 1 and 2, and priorities repeat every 100 rows, so the sort
      // meets many ties. Every row has version 2 and size 1000.
      text += "\r\n" + std::to_string(i) + "\t" + std::to_string(i % 3) + "\t" + std::to_string(i * 7919 % 100) +
              "\t0\t2\t1000\t0123456789abcdef0123456789abcdef\tui/p" + std::to_string(i) + ".png";
      // Even rows get no stored version, rows 1, 5, 9 and so on store the current 2, and rows 3,
      // 7, 11 and so on store the old 1. Three rows in four are therefore out of date.
      if (i % 2) engine::Prefs::SetInt("package" + std::to_string(i), i % 4 == 1 ? 2 : 1);
    }
    config->LoadConfig(text);
    fix = engine::GameObject::Create("Updater")->AddComponent<ForceAutoFix>();
    // The baseline repeats this limit as LoadPoint <= 1; change both together, or the two sides
    // select different rows.
    fix->Point = 1;
    fix->HoldOn = true;  // a mobile network: the comparison ends at the prompt, nothing is fetched
  }
  // Static because it runs in the initialiser of engine, before the rest of the object exists.
  static engine::EngineConfig Config() {
    engine::EngineConfig cfg;
    cfg.profile.internetReachability = engine::NetworkReachability::ReachableViaCarrierDataNetwork;
    cfg.profile.persistentDataPath = (fs::temp_directory_path() / ("mm_bench_updater_" + std::to_string(::getpid()))).string();
    return cfg;
  }
  ~UpdaterData() {
    engine::SetLogSink(nullptr);
    fs::remove_all(fs::temp_directory_path() / ("mm_bench_updater_" + std::to_string(::getpid())));
  }
};

UpdaterData& Updater() {
  static UpdaterData data;
  return data;
}

void BM_UpdaterCompareVersion(benchmark::State& state) {
  UpdaterData& d = Updater();
  for (auto _ : state) {
    // Puts the list and the counters back to empty, so that each comparison starts from the same
    // state and not from the results of the last one.
    d.fix->needUpdateTab.clear();
    d.fix->NeedDownCount = d.fix->NeedDownLenght = d.fix->DownCount = d.fix->DownLenght = 0;
    d.fix->CompareVersion();
    benchmark::DoNotOptimize(d.fix->DownloadOrder().data());
  }
  // To be read beside the baseline's "needed", which comes to 2,501 with this data: rows out of
  // date whose load point is 0 or 1.
  state.counters["needed"] = static_cast<double>(d.fix->DownloadOrder().size());
}

// The baseline does the same reads: for every row the stored version and the half-fetched mark
// from the preferences, then a stable sort of the needed (priority, id) pairs.
void BM_PlainStableSortOfTheIds(benchmark::State& state) {
  UpdaterData& d = Updater();
  std::size_t needed = 0;
  for (auto _ : state) {
    std::vector<std::pair<int, int>> order;
    long long halfFetched = 0;
    for (int id : d.config->RowOrder()) {
      const ResPackageTab& row = d.config->allTabs.at(id);
      const std::string key = "package" + std::to_string(id);
      // A row with no stored version counts as out of date, the same as one with an older version.
      const bool outOfDate = !engine::Prefs::HasKey(key) || engine::Prefs::GetInt(key) < row.Version;
      // The set-up stores no "temp_" keys; the lookup is here for its cost, and the sum is handed
      // to DoNotOptimize so that it is not removed.
      if (engine::Prefs::HasKey("temp_" + key)) halfFetched += row.Size;
      if (outOfDate && row.LoadPoint <= 1) order.emplace_back(row.Priority, id);
    }
    // Higher priorities come first, and stability keeps equal ones in row order: rows 0 and 100
    // both have priority 0, so 0 stays ahead of 100.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    benchmark::DoNotOptimize(order.data());
    benchmark::DoNotOptimize(halfFetched);
    needed = order.size();
  }
  state.counters["needed"] = static_cast<double>(needed);
}

BENCHMARK(BM_PlainStableSortOfTheIds)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdaterCompareVersion)->Unit(benchmark::kMicrosecond);

constexpr int kPackageMembers = 500;
// Rounds down to 104,857 bytes a member, so the contents come to 52,428,500 bytes, slightly under
// 50 MiB.
constexpr std::size_t kPackageMemberBytes = (std::size_t{50} << 20) / kPackageMembers;

// Holds the members for the plain writes and their encoded form for the updater, both in memory,
// so neither side reads a package from disk.
struct MemoryPackage {
  std::vector<PatchPackage::Member> members;
  std::string bytes;
  MemoryPackage() {
    for (int i = 0; i < kPackageMembers; ++i)
      members.push_back({"ui/d" + std::to_string(i % 10) + "/m" + std::to_string(i) + ".png",
                         std::string(kPackageMemberBytes, static_cast<char>('a' + i % 26))});
    bytes = PatchPackage::Encode(members);
  }
};

MemoryPackage& Package() {
  static MemoryPackage p;
  return p;
}

// Asking for the folder also builds the updater fixture, whose engine supplies the path.
fs::path UpdaterFolder() { return fs::path(Updater().engine.profile.persistentDataPath); }

void BM_PlainWritesOfThePackage(benchmark::State& state) {
  MemoryPackage& p = Package();
  const fs::path out = UpdaterFolder();
  for (auto _ : state) {
    for (const auto& m : p.members) {
      // Swaps the ending, so "ui/d7/m7.png" is written as "ui/d7/m7.bytes".
      fs::path target = out / (m.path.substr(0, m.path.rfind('.')) + ".bytes");
      fs::create_directories(target.parent_path());
      std::FILE* f = std::fopen(target.c_str(), "wb");
      std::fwrite(m.data.data(), 1, m.data.size(), f);
      std::fclose(f);
    }
  }
  // Both sides count the encoded size, headers included, so their rates can be compared directly.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(p.bytes.size()));
}

void BM_UpdaterUnpackFromMemory(benchmark::State& state) {
  MemoryPackage& p = Package();
  // Unpack is static and is given no folder, so the engine that holds the data path must exist
  // before the first call. Building it here also keeps the set-up out of the timed loop.
  Updater();
  std::vector<std::string> paths;
  for (auto _ : state) {
    // Emptied each time, so the list of paths does not grow from one iteration to the next.
    paths.clear();
    std::string error = ForceAutoFix::Unpack(
        std::span(reinterpret_cast<const uint8_t*>(p.bytes.data()), p.bytes.size()), paths);
    if (!error.empty()) state.SkipWithError(error.c_str());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(p.bytes.size()));
}

// Registered first and so run first by default: its files are not removed, and the updater then
// works in a folder that already holds them. Later iterations on either side replace files too.
BENCHMARK(BM_PlainWritesOfThePackage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(BM_UpdaterUnpackFromMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
