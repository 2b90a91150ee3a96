#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/sys/Handover.h"
#include "engine/web/LoopbackServer.h"
#include "resource/CustomDownloader.h"

namespace fs = std::filesystem;
using Unit = CustomDownloader::DownloadUnit;

namespace {

std::string Payload(std::size_t n, char seed = 'a') {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + (i * 7 + i / 251) % 26);
  return s;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

using Pair = std::pair<int64_t, int64_t>;

// What one download reported, in order.
struct Reports {
  std::vector<std::pair<int64_t, int64_t>> progress;
  std::vector<float> speeds;
  std::vector<std::string> errors;
  bool Complete() const { return !progress.empty() && progress.back().first == progress.back().second; }
  bool Ended() const { return Complete() || !errors.empty(); }
};

class CustomDownloaderTest : public ::testing::Test {
 protected:
  static constexpr std::size_t kSize = 1500;
  static constexpr int64_t kLargeTotal = (int64_t{1} << 32) + 1500;  // above 4 GiB
  static constexpr std::size_t kLargeTail = 500;

  CustomDownloaderTest() : dir(fs::temp_directory_path() / ("mm_download_" + std::to_string(::getpid()) + "_" +
                                                              ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto serve = [this](const httplib::Request& req, httplib::Response& res) {
      Note(req);
      res.set_content(Payload(kSize), "application/octet-stream");  // answers ranges with 206 or 416
    };
    server.server.Get("/file.bytes", serve);
    server.server.Get("/ignores-range.bytes", [this](const httplib::Request& req, httplib::Response& res) {
      Note(req);
      const_cast<httplib::Request&>(req).ranges.clear();  // a server without range support
      res.set_content(Payload(kSize), "application/octet-stream");
    });
    server.server.Get("/chunked.bytes", [this](const httplib::Request& req, httplib::Response& res) {
      Note(req);
      res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
        static const std::string body = Payload(kSize);
        if (offset >= body.size()) {
          sink.done();
          return true;
        }
        return sink.write(body.data() + offset, std::min<size_t>(400, body.size() - offset));
      });
    });
    // Cut off after 700 bytes while `cut` holds, whole (and ranged) afterwards.
    server.server.Get("/flaky.bytes", [this](const httplib::Request& req, httplib::Response& res) {
      Note(req);
      res.set_content_provider(kSize, "application/octet-stream",
                               [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                 static const std::string body = Payload(kSize);
                                 if (cut) {
                                   if (offset >= 700) return false;  // drops the connection
                                   return sink.write(body.data() + offset, std::min<size_t>(length, 700 - offset));
                                 }
                                 return sink.write(body.data() + offset, length);
                               });
    });
    // Sends 100 bytes, then nothing until the test ends.
    server.server.Get("/stall.bytes", [this](const httplib::Request& req, httplib::Response& res) {
      Note(req);
      res.set_content_provider(kSize, "application/octet-stream",
                               [this](size_t offset, size_t, httplib::DataSink& sink) {
                                 static const std::string body = Payload(kSize, 'A');
                                 if (offset == 0) return sink.write(body.data(), 100);
                                 server.WaitForRelease();
                                 return false;
                               });
    });
    // A file of kLargeTotal bytes that answers every range with 206 and its Content-Range, and
    // sends at most kLargeTail bytes of it before it drops the connection.
    server.server.Get("/large.bytes", [this](const httplib::Request& req, httplib::Response& res) {
      Note(req);
      int64_t from = 0;
      if (req.ranges.size() == 1) from = static_cast<int64_t>(req.ranges[0].first);
      const_cast<httplib::Request&>(req).ranges.clear();  // the answer is made here, not by the server
      res.status = 206;
      res.set_header("Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(kLargeTotal - 1) + "/" +
                                          std::to_string(kLargeTotal));
      res.set_content_provider(static_cast<size_t>(kLargeTotal - from), "application/octet-stream",
                               [](size_t offset, size_t length, httplib::DataSink& sink) {
                                 static const std::string tail = Payload(kLargeTail, 'K');
                                 if (offset >= tail.size()) return false;
                                 return sink.write(tail.data() + offset, std::min(length, tail.size() - offset));
                               });
    });
    // A resume answered 206 with the Content-Range `badRange` holds (none when empty) and a body
    // declared `badLength` bytes long, of which 500 come before the connection drops.
    server.server.Get("/bad-resume.bytes", [this](const httplib::Request& req, httplib::Response& res) {
      Note(req);
      const_cast<httplib::Request&>(req).ranges.clear();
      res.status = 206;
      std::string range;
      size_t length = 0;
      {
        std::lock_guard lock(mutex);
        range = badRange;
        length = badLength;
      }
      if (!range.empty()) res.set_header("Content-Range", range);
      res.set_content_provider(length, "application/octet-stream",
                               [](size_t offset, size_t want, httplib::DataSink& sink) {
                                 static const std::string tail = Payload(500, 'R');
                                 if (offset >= tail.size()) return false;
                                 return sink.write(tail.data() + offset, std::min(want, tail.size() - offset));
                               });
    });
    server.Start();
    engine::GameObject::Create("Downloader")->AddComponent<CustomDownloader>();
  }
  ~CustomDownloaderTest() override {
    CustomDownloader::stop();
    server.ReleaseStalls();
    fs::remove_all(dir);
  }

  void Note(const httplib::Request& req) {
    std::lock_guard lock(mutex);
    ranges.push_back(req.get_header_value("Range"));
  }
  std::vector<std::string> Ranges() {
    std::lock_guard lock(mutex);
    return ranges;
  }

  void Start(const Unit& unit, Reports& r) {
    CustomDownloader::download(
        unit, [&r](int64_t cur, int64_t all) { r.progress.emplace_back(cur, all); },
        [&r](float speed) { r.speeds.push_back(speed); },
        [&r](const Unit&, const std::string& e) { r.errors.push_back(e); });
  }
  // Runs frames until the download ends (or a generous bound passes) and a few more after it,
  // so that anything reported late would show.
  bool StepUntil(const std::function<bool()>& done, bool settle = true) {
    for (int i = 0; i < 3000; ++i) {
      player.Step(1.0 / 30);
      if (done()) {
        for (int k = 0; settle && k < 500 && CustomDownloader::IsBusy(); ++k) {
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
          player.Step(1.0 / 30);
        }
        for (int k = 0; settle && k < 3; ++k) player.Step(1.0 / 30);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  Unit UnitFor(const std::string& route, const std::string& name = "patch/p.bytes") {
    return Unit(server.Url(route), (dir / name).string());
  }

  fs::path dir;
  engine::Engine engine;
  engine::Player player{engine};
  std::mutex mutex;
  std::vector<std::string> ranges;
  std::atomic<bool> cut{false};
  std::string badRange;  // under `mutex`
  size_t badLength = 0;
  web_test::LoopbackServer server;  // last, so that it stops before what its handlers use
};

TEST_F(CustomDownloaderTest, AFreshDownloadEndsWithTheWholeFileUnderItsName) {
  Reports r;
  Unit unit = UnitFor("/file.bytes");
  Start(unit, r);
  ASSERT_TRUE(StepUntil([&] { return r.Ended(); }));
  EXPECT_TRUE(r.errors.empty()) << r.errors.front();
  ASSERT_TRUE(r.Complete());
  EXPECT_EQ(r.progress.back(), Pair(1500, 1500));
  for (std::size_t i = 0; i + 1 < r.progress.size(); ++i) EXPECT_LT(r.progress[i].first, r.progress[i].second);
  EXPECT_EQ(ReadFile(unit.savePath), Payload(kSize));
  EXPECT_FALSE(fs::exists(unit.savePath + ".temp"));
  ASSERT_FALSE(r.speeds.empty());
  EXPECT_EQ(r.speeds.front(), 0.0f);
  EXPECT_EQ(Ranges(), std::vector<std::string>{""});
}

TEST_F(CustomDownloaderTest, InLockstepTheWholeTransferCompletesBetweenTwoFramesAndReportsOnTheNext) {
  engine.handover().SetLockstep(true, 5);
  player.Step(1.0 / 30);
  Reports r;
  Unit unit = UnitFor("/file.bytes");
  Start(unit, r);
  EXPECT_TRUE(CustomDownloader::IsBusy());
  player.Step(1.0 / 30);  // waits for the worker and hands it over after this frame's updates
  EXPECT_TRUE(r.progress.empty());
  EXPECT_FALSE(CustomDownloader::IsBusy());
  player.Step(1.0 / 30);
  // The same reports in every run: the whole file at once, and the speed of the start, since
  // no second of the run's clock passes during a transfer.
  EXPECT_EQ(r.progress, std::vector<Pair>{Pair(1500, 1500)});
  EXPECT_EQ(r.speeds, std::vector<float>{0.0f});
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(ReadFile(unit.savePath), Payload(kSize));

  // A transfer that never ends stops the run, named.
  engine.handover().SetLockstep(true, 0.3);
  Reports stalled;
  Start(UnitFor("/stall.bytes", "patch/s.bytes"), stalled);
  player.Step(1.0 / 30);
  EXPECT_FALSE(player.IsRunning());
  EXPECT_EQ(player.stalledOn(), std::vector<std::string>{"download " + server.Url("/stall.bytes")});
}

TEST_F(CustomDownloaderTest, APartialFileResumesFromItsLength) {
  Unit unit = UnitFor("/file.bytes");
  WriteFile(unit.savePath + ".temp", Payload(kSize).substr(0, 1000));
  Reports r;
  Start(unit, r);
  ASSERT_TRUE(StepUntil([&] { return r.Ended(); }));
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(Ranges(), std::vector<std::string>{"bytes=1000-"});
  ASSERT_TRUE(r.Complete());
  EXPECT_EQ(r.progress.back(), Pair(1500, 1500));
  EXPECT_EQ(ReadFile(unit.savePath), Payload(kSize));
  EXPECT_FALSE(fs::exists(unit.savePath + ".temp"));
}

TEST_F(CustomDownloaderTest, AHalfFileWhoseRestEqualsItsLengthIsNotTakenAsWhole) {
  // 750 of 1500 bytes: the rest is 750 long too; only the range answer's total decides.
  Unit unit = UnitFor("/file.bytes");
  WriteFile(unit.savePath + ".temp", Payload(kSize).substr(0, 750));
  Reports r;
  Start(unit, r);
  ASSERT_TRUE(StepUntil([&] { return r.Ended(); }));
  ASSERT_TRUE(r.Complete());
  EXPECT_EQ(r.progress.back(), Pair(1500, 1500));
  EXPECT_EQ(ReadFile(unit.savePath), Payload(kSize));
}

TEST_F(CustomDownloaderTest, AServerIgnoringTheRangeRestartsTheFile) {
  Unit unit = UnitFor("/ignores-range.bytes");
  WriteFile(unit.savePath + ".temp", std::string(1000, 'x'));
  Reports r;
  Start(unit, r);
  ASSERT_TRUE(StepUntil([&] { return r.Ended(); }));
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(Ranges(), std::vector<std::string>{"bytes=1000-"});
  ASSERT_TRUE(r.Complete());
  EXPECT_EQ(r.progress.back(), Pair(1500, 1500));
  EXPECT_EQ(ReadFile(unit.savePath), Payload(kSize));  // not appended to the stale bytes
}

TEST_F(CustomDownloaderTest, ANothingLeftAnswerCompletesOnlyAWholePartialFile) {
  Unit whole = UnitFor("/file.bytes", "whole.bytes");
  WriteFile(whole.savePath + ".temp", Payload(kSize));
  Reports r;
  Start(whole, r);
  ASSERT_TRUE(StepUntil([&] { return r.Ended(); }));
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(r.progress, (std::vector<std::pair<int64_t, int64_t>>{{1500, 1500}}));
  EXPECT_EQ(ReadFile(whole.savePath), Payload(kSize));

  Unit tooLong = UnitFor("/file.bytes", "long.bytes");
  WriteFile(tooLong.savePath + ".temp", Payload(kSize) + "junk");
  Reports bad;
  Start(tooLong, bad);
  ASSERT_TRUE(StepUntil([&] { return bad.Ended(); }));
  EXPECT_EQ(bad.errors.size(), 1u);
  EXPECT_TRUE(bad.progress.empty());
  EXPECT_FALSE(fs::exists(tooLong.savePath));
  EXPECT_FALSE(fs::exists(tooLong.savePath + ".temp"));  // the next attempt starts over
}

// A local source (file://) leads a partial file to the same end as the server does: whole
// when it holds exactly the source, an error and a fresh start when it is longer, and an
// empty source is fetched anew.
TEST_F(CustomDownloaderTest, ALocalSourceEndsAPartialFileAsTheServerDoes) {
  const fs::path source = dir / "source" / "file.bytes";
  WriteFile(source, Payload(kSize));
  const fs::path empty = dir / "source" / "empty.bytes";
  WriteFile(empty, "");
  struct Case {
    const char* name;
    std::string partial;
    bool emptySource;
    bool completes;
  };
  const Case cases[] = {
      {"whole", Payload(kSize), false, true},
      {"longer", Payload(kSize) + "junk", false, false},
      {"muchLonger", Payload(kSize) + Payload(kSize), false, false},
      {"overAnEmptySource", "stale", true, true},
  };
  for (const Case& c : cases) {
    for (bool local : {false, true}) {
      if (c.emptySource && !local) continue;  // the server has no empty file
      SCOPED_TRACE(std::string(c.name) + (local ? " file://" : " http://"));
      const std::string name = std::string(local ? "local_" : "web_") + c.name + ".bytes";
      Unit unit = local ? Unit("file://" + (c.emptySource ? empty : source).string(), (dir / name).string())
                        : UnitFor("/file.bytes", name);
      WriteFile(unit.savePath + ".temp", c.partial);
      Reports r;
      Start(unit, r);
      ASSERT_TRUE(StepUntil([&] { return r.Ended(); }));
      const std::string expected = c.emptySource ? std::string() : Payload(kSize);
      const auto length = static_cast<int64_t>(expected.size());
      if (c.completes) {
        EXPECT_TRUE(r.errors.empty()) << r.errors.front();
        EXPECT_EQ(r.progress, (std::vector<Pair>{{length, length}}));
        EXPECT_EQ(ReadFile(unit.savePath), expected);
      } else {
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_NE(r.errors[0].find("range not satisfiable"), std::string::npos) << r.errors[0];
        EXPECT_TRUE(r.progress.empty());
        EXPECT_FALSE(fs::exists(unit.savePath));  // never taken as complete
      }
      EXPECT_FALSE(fs::exists(unit.savePath + ".temp"));
    }
  }
}

TEST_F(CustomDownloaderTest, AFinishedFileGivesOneCompletionAndNoRequest) {
  Unit unit = UnitFor("/file.bytes");
  WriteFile(unit.savePath, std::string(1234, 'z'));
  Reports r;
  Start(unit, r);
  ASSERT_TRUE(StepUntil([&] { return r.Ended(); }));
  EXPECT_EQ(r.progress, (std::vector<std::pair<int64_t, int64_t>>{{1234, 1234}}));
  EXPECT_TRUE(r.errors.empty());
  EXPECT_TRUE(Ranges().empty());
  EXPECT_EQ(r.speeds, std::vector<float>{0.0f});  // the start's report, however fast the worker ends
}

// The first speed report is the 0 of the start, also when the worker has taken many bytes (a
// resumed multi-megabyte partial file) or has already ended before the timer could start.
TEST_F(CustomDownloaderTest, TheFirstSpeedReportIsZeroWhateverTheWorkerHasDone) {
  const fs::path source = dir / "source" / "big.bytes";
  WriteFile(source, std::string(8 << 20, 'b'));
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    const fs::path save = dir / ("big_" + std::to_string(round) + ".bytes");
    if (round % 2 == 0) {
      WriteFile(save.string() + ".temp", "");
      fs::resize_file(save.string() + ".temp", (8 << 20) - 100);  // resumed bytes count from the start
    } else {
      WriteFile(save, "done");  // the worker ends at once
    }
    Reports r;
    Start(Unit("file://" + source.string(), save.string()), r);
    ASSERT_TRUE(StepUntil([&] { return r.Ended(); }, false));
    EXPECT_TRUE(r.errors.empty()) << r.errors.front();
    ASSERT_FALSE(r.speeds.empty());
    EXPECT_EQ(r.speeds.front(), 0.0f);
  }
}

TEST_F(CustomDownloaderTest, ABodyWithoutALengthIsReadToItsEnd) {
  Unit unit = UnitFor("/chunked.bytes");
  Reports r;
  Start(unit, r);
  ASSERT_TRUE(StepUntil([&] { return r.Ended(); }));
  EXPECT_TRUE(r.errors.empty()) << r.errors.front();
  ASSERT_TRUE(r.Complete());
  EXPECT_EQ(r.progress.back(), Pair(1500, 1500));
  for (std::size_t i = 0; i + 1 < r.progress.size(); ++i) EXPECT_EQ(r.progress[i].second, 0);  // total unknown
  EXPECT_EQ(ReadFile(unit.savePath), Payload(kSize));
}

// A partial answer is taken only with a Content-Range that starts at the requested byte and
// ends inside its file; any other fails the attempt, and the next one starts from byte 0.
TEST_F(CustomDownloaderTest, APartialAnswerWithoutAMatchingRangeFailsAndTheNextAttemptStartsOver) {
  struct Case {
    const char* range;
    size_t length;
    const char* error;
  } cases[] = {
      {"", 9223372036854775807u, "a partial answer without a Content-Range"},
      {"", 500, "a partial answer without a Content-Range"},
      {"bytes 0-1499/1500", 500, "the server resumed at byte 0 instead of 1000"},
      {"bytes */1500", 500, "a partial answer without its first byte (\"bytes */1500\")"},
      {"bytes 1000-1499/900", 500, "a partial answer past the file's end (\"bytes 1000-1499/900\")"},
      {"items 1000-1499/1500", 500, "unreadable Content-Range \"items 1000-1499/1500\""},
  };
  for (const Case& c : cases) {
    {
      std::lock_guard lock(mutex);
      badRange = c.range;
      badLength = c.length;
    }
    Unit unit = UnitFor("/bad-resume.bytes");
    WriteFile(unit.savePath + ".temp", Payload(kSize).substr(0, 1000));
    Reports r;
    Start(unit, r);
    ASSERT_TRUE(StepUntil([&] { return r.Ended(); })) << c.range;
    EXPECT_EQ(r.errors, std::vector<std::string>{c.error}) << c.range;
    EXPECT_FALSE(r.Complete()) << c.range;
    EXPECT_EQ(Ranges().back(), "bytes=1000-") << c.range;
    EXPECT_FALSE(fs::exists(unit.savePath)) << c.range;
    EXPECT_FALSE(fs::exists(unit.savePath + ".temp")) << c.range;

    // The next attempt asks for the whole file and gets it.
    Unit again = UnitFor("/file.bytes");
    Reports whole;
    Start(again, whole);
    ASSERT_TRUE(StepUntil([&] { return whole.Ended(); })) << c.range;
    EXPECT_EQ(Ranges().back(), "") << c.range;
    ASSERT_TRUE(whole.Complete()) << c.range;
    EXPECT_EQ(ReadFile(again.savePath), Payload(kSize));
    fs::remove(again.savePath);
  }
}

TEST_F(CustomDownloaderTest, ACutConnectionReportsOnceAndTheNextDownloadResumes) {
  Unit unit = UnitFor("/flaky.bytes");
  cut = true;
  Reports first;
  Start(unit, first);
  ASSERT_TRUE(StepUntil([&] { return first.Ended(); }));
  EXPECT_EQ(first.errors.size(), 1u);
  EXPECT_FALSE(first.Complete());
  EXPECT_FALSE(fs::exists(unit.savePath));
  int64_t kept = static_cast<int64_t>(fs::file_size(unit.savePath + ".temp"));
  EXPECT_EQ(kept, 700);

  cut = false;
  Reports second;
  Start(unit, second);
  ASSERT_TRUE(StepUntil([&] { return second.Ended(); }));
  EXPECT_TRUE(second.errors.empty());
  EXPECT_EQ(Ranges().back(), "bytes=" + std::to_string(kept) + "-");
  ASSERT_TRUE(second.Complete());
  EXPECT_EQ(second.progress.back(), Pair(1500, 1500));
  EXPECT_EQ(ReadFile(unit.savePath), Payload(kSize));
  EXPECT_EQ(first.errors.size(), 1u);  // nothing more reached the first download
}

TEST_F(CustomDownloaderTest, ANewDownloadStopsTheOldWorkerAndOnlyItsOwnReportsArrive) {
  Unit stalled = UnitFor("/stall.bytes", "same.bytes");
  Reports old;
  Start(stalled, old);
  ASSERT_TRUE(StepUntil([&] { return !old.progress.empty(); }, false));
  ASSERT_EQ(old.progress.front(), Pair(100, 1500));

  // The same file from a server that works: the old worker must be gone before it is opened.
  Unit fresh = UnitFor("/file.bytes", "same.bytes");
  Reports next;
  Start(fresh, next);
  std::size_t oldReports = old.progress.size() + old.errors.size() + old.speeds.size();
  ASSERT_TRUE(StepUntil([&] { return next.Ended(); }));
  EXPECT_TRUE(next.errors.empty());
  EXPECT_EQ(Ranges().back(), "bytes=100-");  // resumed from what the stopped worker had written
  ASSERT_TRUE(next.Complete());
  EXPECT_EQ(next.progress.back(), Pair(1500, 1500));
  EXPECT_EQ(ReadFile(fresh.savePath), Payload(kSize, 'A').substr(0, 100) + Payload(kSize).substr(100));
  EXPECT_EQ(old.progress.size() + old.errors.size() + old.speeds.size(), oldReports);
  EXPECT_EQ(next.speeds.front(), 0.0f);
}

TEST_F(CustomDownloaderTest, StopDeliversNothingMore) {
  Unit unit = UnitFor("/stall.bytes");
  Reports r;
  Start(unit, r);
  ASSERT_TRUE(StepUntil([&] { return !r.progress.empty(); }, false));
  CustomDownloader::stop();
  std::size_t seen = r.progress.size() + r.errors.size() + r.speeds.size();
  for (int i = 0; i < 5; ++i) player.Step(1.0 / 30);
  EXPECT_EQ(r.progress.size() + r.errors.size() + r.speeds.size(), seen);
  EXPECT_FALSE(CustomDownloader::IsBusy());
  EXPECT_EQ(fs::file_size(unit.savePath + ".temp"), 100u);  // kept for the next attempt
}

// Offsets and totals past 2^31 and 2^32 travel whole: in the Range header, in the progress pair
// and in the file. The partial files are sparse; only the last few hundred bytes are sent.
TEST_F(CustomDownloaderTest, PartialFilesAndTotalsBeyondFourGibibytesKeepTheirOffsets) {
  struct Case {
    const char* name;
    int64_t partial;  // length of the ".temp" file before the download
    bool completes;   // the server's tail reaches the total
  };
  const Case cases[] = {
      {"above2GiB.bytes", (int64_t{1} << 31) + 1000, false},  // the rest is 2 GiB: cut after the tail
      {"above4GiB.bytes", kLargeTotal - static_cast<int64_t>(kLargeTail), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Unit unit = UnitFor("/large.bytes", c.name);
    const std::string temp = unit.savePath + ".temp";
    WriteFile(temp, "");
    fs::resize_file(temp, static_cast<uintmax_t>(c.partial));
    const int64_t reached = c.partial + static_cast<int64_t>(kLargeTail);

    Reports r;
    Start(unit, r);
    ASSERT_TRUE(StepUntil([&] { return r.Ended(); }));
    EXPECT_EQ(Ranges().back(), "bytes=" + std::to_string(c.partial) + "-");
    ASSERT_FALSE(r.progress.empty());
    if (c.completes) {
      EXPECT_TRUE(r.errors.empty()) << r.errors.front();
      EXPECT_EQ(r.progress.back(), Pair(kLargeTotal, kLargeTotal));
      ASSERT_TRUE(fs::exists(unit.savePath));
      EXPECT_EQ(static_cast<int64_t>(fs::file_size(unit.savePath)), kLargeTotal);
      EXPECT_FALSE(fs::exists(temp));
      std::ifstream in(unit.savePath, std::ios::binary);
      in.seekg(static_cast<std::streamoff>(c.partial));
      std::string tail(kLargeTail, '\0');
      in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
      EXPECT_EQ(tail, Payload(kLargeTail, 'K'));
    } else {
      EXPECT_EQ(r.errors.size(), 1u);
      EXPECT_EQ(r.progress.back(), Pair(reached, kLargeTotal));
      for (const Pair& p : r.progress) EXPECT_GT(p.first, c.partial);
      EXPECT_FALSE(fs::exists(unit.savePath));
      EXPECT_EQ(static_cast<int64_t>(fs::file_size(temp)), reached);  // resumable from here
    }
    fs::remove(unit.savePath);
    fs::remove(temp);
  }
}

TEST_F(CustomDownloaderTest, AnHttpErrorIsReportedOnceWithItsStatus) {
  Unit unit = UnitFor("/missing.bytes");
  Reports r;
  Start(unit, r);
  ASSERT_TRUE(StepUntil([&] { return r.Ended(); }));
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0].find("404"), std::string::npos) << r.errors[0];
  EXPECT_TRUE(r.progress.empty());
  EXPECT_FALSE(fs::exists(unit.savePath));
}

}  // namespace
