#include "resource/CustomDownloader.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "engine/log/Log.h"
#include "engine/sys/Handover.h"
#include "engine/sys/Threads.h"
#include "engine/web/HttpClient.h"
#include "resource/ResourceModule.h"

namespace fs = std::filesystem;
using Unit = CustomDownloader::DownloadUnit;

namespace {

struct ProgressReport {
  uint64_t generation;
  int64_t cursize, allsize;
};
struct ErrorReport {
  uint64_t generation;
  std::string message;
};
struct SpeedReport {
  uint64_t generation;
  float speed;
};

struct Worker {
  engine::http::Client client;
  // The download as outside work of the engine run that started it: completed when the worker
  // ends, so that a lockstep frame waits for the whole transfer.
  engine::Handover::Ticket ticket;
  engine::WorkerThread thread;  // last, so that it is joined before the ticket goes

  // The thread joins as it is destroyed; the transfer must not run on until its time-outs.
  ~Worker() { client.Cancel(); }

  // Returns once the worker has ended; a transfer in progress stops before its next block.
  void StopAndJoin() {
    client.Cancel();
    thread.RequestStop();
    thread.Join();
  }
};

// The downloader's state. Each download has a generation; reports of any other generation are
// dropped, so a stopped worker can never speak for the next download.
struct State {
  std::mutex lockKey;  // the progress and error slots
  std::optional<ProgressReport> progressSlot;
  std::optional<ErrorReport> errorSlot;
  std::mutex speedLock;  // the speed slot
  std::optional<SpeedReport> speedSlot;

  std::atomic<uint64_t> generation{0};
  std::atomic<int64_t> mCurTotalSize{0};
  std::atomic<int64_t> mLastTotalSize{-1};
  std::atomic<bool> transferring{false};
  // Lockstep: reports wait until the engine has handed the finished worker over, so that they
  // arrive on the same frame in every run.
  bool lockstep = false;
  bool handedOver = false;

  // Main thread only.
  std::unique_ptr<Worker> worker;
  engine::PeriodicTimer mTimer;
  Unit unit;
  CustomDownloader::ProgressCallback onProgress;
  CustomDownloader::SpeedCallback onSpeed;
  CustomDownloader::ErrorCallback onError;
};

State& S() {
  static State state;
  return state;
}

void PostProgress(uint64_t gen, int64_t cursize, int64_t allsize) {
  State& s = S();
  std::lock_guard lock(s.lockKey);
  if (gen == s.generation.load()) s.progressSlot = ProgressReport{gen, cursize, allsize};
}

void PostError(uint64_t gen, std::string message) {
  State& s = S();
  std::lock_guard lock(s.lockKey);
  if (gen == s.generation.load()) s.errorSlot = ErrorReport{gen, std::move(message)};
}

void SpeedTick(uint64_t gen) {
  State& s = S();
  if (gen != s.generation.load() || !s.transferring.load()) return;
  int64_t cur = s.mCurTotalSize.load();
  int64_t last = s.mLastTotalSize.exchange(cur);
  float speed = static_cast<float>((cur - last) / 1024);
  speed = std::round(speed * 100.0f) / 100.0f;
  std::lock_guard lock(s.speedLock);
  if (gen == s.generation.load()) s.speedSlot = SpeedReport{gen, speed};
}

// Ends the download in progress: no report of it is delivered from now on.
void EndCurrent(State& s) {
  {
    std::lock_guard lock(s.lockKey);
    ++s.generation;
    s.progressSlot.reset();
    s.errorSlot.reset();
  }
  {
    std::lock_guard lock(s.speedLock);
    s.speedSlot.reset();
  }
  s.mTimer.Stop();
  if (s.worker) {
    s.worker->StopAndJoin();
    s.worker.reset();
  }
  s.transferring = false;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool ParseInt64(std::string_view text, int64_t& out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= 0;
}

// "bytes <first>-<last>/<total>", "bytes */<total>" or "bytes <first>-<last>/*"; -1 where unknown.
struct ContentRange {
  int64_t first = -1;
  int64_t total = -1;
};
std::optional<ContentRange> ParseContentRange(std::string_view v) {
  if (v.substr(0, 6) != "bytes ") return std::nullopt;
  v.remove_prefix(6);
  std::size_t slash = v.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  ContentRange r;
  std::string_view span = v.substr(0, slash), total = v.substr(slash + 1);
  if (total != "*" && !ParseInt64(total, r.total)) return std::nullopt;
  if (span != "*") {
    std::size_t dash = span.find('-');
    if (dash == std::string_view::npos || !ParseInt64(span.substr(0, dash), r.first)) return std::nullopt;
  }
  return r;
}

// The partial file, appended and flushed block by block so that its length is always the count
// of bytes received. Plain stdio: this runs on the worker, which must not log.
class PartialFile {
 public:
  ~PartialFile() { Close(); }
  bool Open(const std::string& path, bool truncate) {
    Close();
    file_ = std::fopen(path.c_str(), truncate ? "wb" : "ab");
    return file_ != nullptr;
  }
  bool Append(const uint8_t* data, std::size_t n) {
    return file_ && std::fwrite(data, 1, n, file_) == n && std::fflush(file_) == 0;
  }
  bool isOpen() const { return file_ != nullptr; }
  void Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
  }

 private:
  std::FILE* file_ = nullptr;
};

std::string Describe(const std::error_code& ec) { return ec.message(); }

// Moves the complete partial file to its final name and reports the completion.
std::string Finish(const Unit& unit, const std::string& temp, int64_t length, uint64_t gen) {
  std::error_code ec;
  fs::remove(unit.savePath, ec);
  ec.clear();
  fs::rename(temp, unit.savePath, ec);
  if (ec) return "cannot rename " + temp + ": " + Describe(ec);
  PostProgress(gen, length, length);
  return {};
}

// The worker's whole job; returns the error text, empty on success or after a stop.
std::string Fetch(const Unit& unit, uint64_t gen, engine::http::Client& client, const std::stop_token& stop) {
  State& s = S();
  std::error_code ec;
  if (fs::exists(unit.savePath, ec)) {
    auto length = static_cast<int64_t>(fs::file_size(unit.savePath, ec));
    if (ec) return "cannot read " + unit.savePath + ": " + Describe(ec);
    PostProgress(gen, length, length);
    return {};
  }
  const std::string temp = unit.savePath + ".temp";
  int64_t offset = 0;
  if (fs::exists(temp, ec)) {
    offset = static_cast<int64_t>(fs::file_size(temp, ec));
    if (ec) return "cannot read " + temp + ": " + Describe(ec);
  } else {
    fs::path parent = fs::path(temp).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    PartialFile create;
    if (!create.Open(temp, true)) return "cannot create " + temp;
  }
  s.mCurTotalSize = offset;

  PartialFile file;
  std::string problem;
  std::string contentRange;
  int64_t total = -1, current = offset;
  engine::http::GetOptions options;
  options.rangeFrom = offset;
  options.connectTimeoutMs = CustomDownloader::TimeOutWait;
  options.ioTimeoutMs = CustomDownloader::ReadWriteTimeOut;
  options.blockSize = CustomDownloader::OneReadLen;
  options.onHeaderField = [&](std::string_view name, std::string_view value) {
    if (EqualsNoCase(name, "Content-Range")) contentRange = value;
  };
  bool startOver = false;  // the partial file cannot be trusted: the next attempt starts at byte 0
  auto onHeaders = [&](long status, int64_t length) {
    if (status == 206) {
      // A resume: the body continues the partial file, from the byte the range names.
      auto range = ParseContentRange(contentRange);
      if (contentRange.empty() || !range) {
        problem = contentRange.empty() ? std::string("a partial answer without a Content-Range")
                                       : "unreadable Content-Range \"" + contentRange + "\"";
        startOver = true;
        return;
      }
      if (range->first != offset || (range->total >= 0 && range->total <= range->first)) {
        problem = range->first == offset ? "a partial answer past the file's end (\"" + contentRange + "\")"
                  : range->first < 0     ? "a partial answer without its first byte (\"" + contentRange + "\")"
                                         : "the server resumed at byte " + std::to_string(range->first) +
                                               " instead of " + std::to_string(offset);
        startOver = true;
        return;
      }
      if (range->total >= 0) {
        total = range->total;
      } else if (length >= 0) {
        if (__builtin_add_overflow(offset, length, &total)) {
          problem = "a partial answer of " + std::to_string(length) + " bytes past byte " + std::to_string(offset);
          startOver = true;
          return;
        }
      } else {
        total = -1;
      }
      if (!file.Open(temp, false)) problem = "cannot open " + temp;
    } else if (status == 200) {
      // The whole file: what an earlier attempt left is dropped first.
      current = 0;
      s.mCurTotalSize = 0;
      total = length;
      if (!file.Open(temp, true)) problem = "cannot open " + temp;
    } else if (status < 400) {
      problem = "unexpected HTTP status " + std::to_string(status);
    }
  };
  auto onBlock = [&](std::span<const uint8_t> block) {
    if (stop.stop_requested() || !problem.empty() || !file.isOpen()) return false;
    if (total >= 0 && static_cast<int64_t>(block.size()) > total - current) {
      problem = "the server sent more than " + std::to_string(total) + " bytes";
      return false;
    }
    if (!file.Append(block.data(), block.size())) {
      problem = "cannot write " + temp;
      return false;
    }
    current += static_cast<int64_t>(block.size());
    s.mCurTotalSize = current;
    int64_t unset = -1;
    s.mLastTotalSize.compare_exchange_strong(unset, current);
    // The completion report comes once the file has its final name.
    if (total < 0 || current < total) PostProgress(gen, current, total < 0 ? 0 : total);
    return true;
  };

  engine::http::Result result = client.Get(unit.downUrl, options, onHeaders, onBlock);
  file.Close();
  if (startOver) fs::remove(temp, ec);
  if (stop.stop_requested() || client.cancelled()) return {};
  if (!problem.empty()) return problem;
  if (result.status == 416) {
    // Nothing left to send: whole only when the server's total is the partial file's length.
    auto range = ParseContentRange(contentRange);
    int64_t known = range ? range->total : -1;
    if (known == offset) return Finish(unit, temp, offset, gen);
    if (known >= 0 && known < offset) fs::remove(temp, ec);  // longer than the file itself: start over next time
    return "range not satisfiable: the partial file holds " + std::to_string(offset) + " bytes, the file " +
           (known >= 0 ? std::to_string(known) : std::string("an unknown number"));
  }
  if (!result.ok()) return result.error;
  if (total >= 0 && current != total) return "error";
  return Finish(unit, temp, current, gen);
}

}  // namespace

void CustomDownloader::download(const DownloadUnit& downUnit, ProgressCallback callBack, SpeedCallback speedCallBack,
                                ErrorCallback errorCallBack) {
  State& s = S();
  EndCurrent(s);
  uint64_t gen = s.generation.load();
  s.unit = downUnit;
  s.onProgress = std::move(callBack);
  s.onSpeed = std::move(speedCallBack);
  s.onError = std::move(errorCallBack);
  s.mCurTotalSize = 0;
  s.mLastTotalSize = -1;
  s.transferring = true;
  engine::Engine* engine = engine::Engine::Current();
  s.lockstep = engine && engine->handover().lockstep();
  s.handedOver = false;

  // The speed timer starts before the worker, so that its first report is the 0 of the start,
  // never bytes the worker has already taken (a resumed offset or the first blocks). In lockstep
  // a transfer takes no time of the run's clock, so no second passes during it.
  if (s.onSpeed) {
    SpeedTick(gen);
    if (!s.lockstep) s.mTimer.Start(1000, [gen] { SpeedTick(gen); });
  }
  s.worker = std::make_unique<Worker>();
  if (engine) s.worker->ticket = engine->handover().Begin("download " + downUnit.downUrl);
  engine::http::Client& client = s.worker->client;
  const engine::Handover::Ticket& ticket = s.worker->ticket;
  bool started = s.worker->thread.Start([unit = downUnit, gen, &client, &ticket](std::stop_token stop) {
    std::string error = Fetch(unit, gen, client, stop);
    if (!error.empty() && !stop.stop_requested()) PostError(gen, std::move(error));
    S().transferring = false;
    ticket.Complete([gen] {
      if (gen == S().generation.load()) S().handedOver = true;
    });
  });
  if (!started) {
    s.transferring = false;
    s.worker->ticket.Drop();
    s.handedOver = true;
    s.mTimer.Stop();
    PostError(gen, "cannot start the download thread");
  }
}

void CustomDownloader::stop() { EndCurrent(S()); }

bool CustomDownloader::IsBusy() {
  State& s = S();
  if (s.lockstep) return s.worker && !s.handedOver;
  return s.worker && s.worker->thread.isAlive();
}

void CustomDownloader::DeliverPending() {
  State& s = S();
  if (s.lockstep && s.worker && !s.handedOver) return;
  std::optional<ProgressReport> progress;
  std::optional<ErrorReport> error;
  {
    std::lock_guard lock(s.lockKey);
    progress.swap(s.progressSlot);
    error.swap(s.errorSlot);
  }
  // The callbacks run outside the lock: one of them may start the next download, which waits
  // for this worker to end. Each is checked against the current generation just before it runs.
  if (progress && progress->generation == s.generation.load() && s.onProgress) {
    ProgressCallback cb = s.onProgress;
    cb(progress->cursize, progress->allsize);
  }
  if (error && error->generation == s.generation.load()) {
    engine::Log("download error:" + error->message);
    if (s.onError) {
      ErrorCallback cb = s.onError;
      Unit unit = s.unit;
      cb(unit, error->message);
    }
  }
  std::optional<SpeedReport> speed;
  {
    std::lock_guard lock(s.speedLock);
    speed.swap(s.speedSlot);
  }
  if (speed && speed->generation == s.generation.load() && s.onSpeed) {
    SpeedCallback cb = s.onSpeed;
    cb(speed->speed);
  }
  // A worker that has ended needs neither its thread nor the speed timer any more.
  if (s.worker && !s.worker->thread.isAlive()) {
    s.mTimer.Stop();
    s.worker->thread.Join();
    s.worker.reset();
  }
}

void CustomDownloader::Update() { DeliverPending(); }

void CustomDownloader::OnApplicationQuit() { stop(); }

void CustomDownloader::OnDestroy() { stop(); }

void ReflectCustomDownloader() {
  // Added by the start-up; scripts reach nothing else of it.
  engine::Reflect<CustomDownloader>();
}
