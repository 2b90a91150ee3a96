// The client's main job as users run it: sample-server and mmoclient as processes on the packed
// sample package, each run with a fresh copy of the package and a fresh writable folder.
#include <gtest/gtest.h>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <asio/write.hpp>
#include <stb/stb_image.h>

#include <functional>
#include <future>

#include "ProcessSupport.h"
#include "engine/net/NetService.h"
#include "engine/sys/Threads.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The text of the sample server's "; damages: a, b, c" record, or none when it logged none.
std::optional<std::string> SentDamageList(const std::string& serverLog) {
  const std::string listed = "; damages: ";
  const std::size_t from = serverLog.find(listed);
  if (from == std::string::npos) return std::nullopt;
  return serverLog.substr(from + listed.size(), serverLog.find_first_of(";\n", from + 1) - from - listed.size());
}

// The entries of a damage list, split at ", " (an empty list gives one empty entry).
std::vector<std::string> SplitDamageList(const std::string& list) {
  std::vector<std::string> sent;
  for (std::size_t at = 0; at <= list.size();) {
    const std::size_t comma = std::min(list.find(", ", at), list.size());
    sent.push_back(list.substr(at, comma - at));
    at = comma + 2;
  }
  return sent;
}

// The points of "bird.txt" after the sample's path recording: the main player's first 3 s on its
// walk at 10 units a second, sampled each 16th frame of the fixed clock's 1/30 s (the first frame
// past 0.5 s), 5.333 units apart: the main-player controller has taken the player just past the
// corner (14, 4) by the first, then north-east toward the teleport at (26, 16) (5.333 / √2 = 3.771
// on each axis); the last is the teleport itself, where the walk ends. On the ground at 6.1e-05.
constexpr const char* kWalkedPoints =
    "14.2357;6.103516E-05;4.235702|18.00694;6.103516E-05;8.006942|21.77818;6.103516E-05;11.77818|"
    "25.54942;6.103516E-05;15.54942|26;6.103516E-05;16";

// Whether the bytes of the file at `p` hold `needle`, read a megabyte at a time.
bool FileHolds(const fs::path& p, const std::string& needle) {
  std::ifstream in(p, std::ios::binary);
  std::string window, chunk(1 << 20, '\0');
  while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
    window += chunk.substr(0, static_cast<std::size_t>(in.gcount()));
    if (window.find(needle) != std::string::npos) return true;
    window.erase(0, window.size() - std::min(window.size(), needle.size()));
  }
  return false;
}

// The run summary's line that starts with `start`, empty when there is none.
std::string SummaryLine(const std::string& out, const std::string& start) {
  const std::size_t at = out.find(start);
  return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
}

// The figures of the summary's "hit tests: area skills <n>, hits reported <h>, shots <s> hits <k>"
// line; false when the line does not read so.
bool ReadHitTests(const std::string& line, int& areaSkills, int& hitsReported, int& shots, int& shotHits) {
  return std::sscanf(line.c_str(), "mmoclient: hit tests: area skills %d, hits reported %d, shots %d hits %d", &areaSkills,
                     &hitsReported, &shots, &shotHits) == 4;
}

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps runs of the same test in other checkouts of this machine apart.
    dir = fs::temp_directory_path() / ("mm_app_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    fs::copy(fs::path(MM_BINARY_DIR) / "package", dir / "package", fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Starts the server on a free port and points the package copy's local configuration at it.
  // The served folder is the test's own (no patch list) unless one is given.
  void StartServer(const fs::path& root = {}, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv{MM_SERVER_EXE, "--port", "0", "--root", root.empty() ? dir.string() : root.string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    server = std::make_unique<apptest::ChildProcess>(argv, (dir / "server.log").string());
    ASSERT_TRUE(server->started());
    std::string first;
    ASSERT_TRUE(server->ReadLine(first)) << ReadText(dir / "server.log");
    port = std::stoi(first);
    ASSERT_GT(port, 0);
    PointAt(port);
  }
  // Points the package copy's web-configuration URL at a loopback port.
  void PointAt(int toPort) {
    const fs::path config = dir / "package" / "GameConfig.txt";
    std::string text = ReadText(config);
    // The URL keeps its path; only the port changes.
    const std::string host = "http://127.0.0.1:";
    const std::size_t at = text.find(host);
    ASSERT_NE(at, std::string::npos) << text;
    std::size_t end = at + host.size();
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    text.replace(at, end - at, host + std::to_string(toPort));
    std::ofstream(config, std::ios::binary | std::ios::trunc) << text;
  }
  int RunClient(std::vector<std::string> extra, std::string& out) {
    std::vector<std::string> argv{MM_CLIENT_EXE, "--package", (dir / "package").string(), "--data",
                                  (dir / "data").string(), "--seconds", "20", "--log-level", "info"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return apptest::RunToEnd(argv, (dir / "client.log").string(), out);
  }
  // The first-launch taps on the language choice (see FirstLaunchAsksForTheLanguage...).
  // With the follow camera's gestures of the run's input script after them (see
  // TheFollowCameraTurnsWithTheScriptedDrag...).
  std::string WriteTaps() {
    std::string script;
    for (int frame = 10; frame < 450; frame += 15) {
      script += "@" + std::to_string(frame) + " touch 0 began 960 540\n";
      script += "@" + std::to_string(frame + 2) + " touch 0 ended 960 540\n";
    }
    std::ofstream(dir / "taps.txt") << script << CameraGestures();
    return (dir / "taps.txt").string();
  }
  // A fourth finger drags the view for 20 frames from frame 460 by (4, -6) px a frame, then at
  // frame 490 two fingers pinch 100 px apart in five frames; frames of a 16 s run end before.
  static std::string CameraGestures() {
    std::string s = "@460 touch 3 began 400 500\n";
    for (int k = 1; k <= 20; ++k)
      s += "@" + std::to_string(460 + k) + " touch 3 moved " + std::to_string(400 + 4 * k) + " " + std::to_string(500 - 6 * k) + "\n";
    s += "@481 touch 3 ended 480 380\n@490 touch 3 began 500 300\n@490 touch 4 began 700 300\n";
    for (int k = 1; k <= 5; ++k) {
      s += "@" + std::to_string(490 + k) + " touch 3 moved " + std::to_string(500 - 10 * k) + " 300\n";
      s += "@" + std::to_string(490 + k) + " touch 4 moved " + std::to_string(700 + 10 * k) + " 300\n";
    }
    return s + "@496 touch 3 ended 450 300\n@496 touch 4 ended 750 300\n";
  }
  // A data folder as a first launch finds it, but past the first run's graphics level: the device
  // list's level would run the phone at three quarters of its screen, and these runs draw, tap and
  // read back the full 1920 x 1080. The English one as a player who chose English. With
  // `firstRun` the graphics level is still to be chosen.
  void ClearData(bool firstRun = false) {
    fs::remove_all(dir / "data");
    fs::create_directories(dir / "data");
    if (!firstRun) std::ofstream(dir / "data" / "prefs.json") << R"({"FirstSetting": {"i": 1}})";
  }
  void ClearDataInEnglish(bool firstRun = false) {
    ClearData(firstRun);
    std::ofstream(dir / "data" / "prefs.json")
        << (firstRun ? R"({"Language": {"s": "En"}})" : R"({"Language": {"s": "En"}, "FirstSetting": {"i": 1}})");
  }
  // One fixed-clock run (seed 7, 28 s) against a game server on the fixed clock's start date: the
  // client's output and, once the server stopped, its log. False when the server did not start.
  bool FixedClockRunWithServer(std::string& out, std::string& serverLog, const std::string& seed = "7") {
    ClearDataInEnglish();
    StartServer({}, {"--game-port", "0", "--start-time", "2025-01-01"});
    std::string gameLine;
    if (!server->ReadLine(gameLine)) {
      ADD_FAILURE() << ReadText(dir / "server.log");
      return false;
    }
    EXPECT_EQ(RunClient({"--fixed-clock", "--seed", seed, "--seconds", "28"}, out), 0) << Diagnosis(out);
    server->Signal(SIGTERM);
    EXPECT_EQ(server->Wait(), 0);
    serverLog = ReadText(dir / "server.log");
    return true;
  }
  // One fixed-clock run (seed 1, 28 s unless `seconds` says) of the field's combat input
  // (sample/input/combat.input) against a game server on the fixed clock's start date: the
  // client's output and, once the server stopped, its log and the client's. False when the server
  // did not start.
  bool CombatInputRun(std::string& out, std::string& serverLog, std::string& clientLog, int seconds = 28) {
    ClearDataInEnglish();
    StartServer({}, {"--game-port", "0", "--start-time", "2025-01-01"});
    std::string gameLine;
    if (!server->ReadLine(gameLine)) {
      ADD_FAILURE() << ReadText(dir / "server.log");
      return false;
    }
    std::ofstream(dir / "taps.txt") << ReadText(fs::path(MM_SOURCE_DIR) / "sample" / "input" / "combat.input");
    EXPECT_EQ(RunClient({"--fixed-clock", "--seed", "1", "--seconds", std::to_string(seconds), "--input",
                         (dir / "taps.txt").string()},
                        out),
              0)
        << Diagnosis(out);
    server->Signal(SIGTERM);
    EXPECT_EQ(server->Wait(), 0);
    serverLog = ReadText(dir / "server.log");
    clientLog = ReadText(dir / "client.log");
    return true;
  }
  void StopServer() {
    server->Signal(SIGTERM);
    server->Wait();
  }
  std::string Diagnosis(const std::string& out) {
    return out + "\n--- client log\n" + ReadText(dir / "client.log") + "\n--- server log\n" + ReadText(dir / "server.log");
  }
  // One run in English on a fresh writable folder against a fresh server started with
  // `serverExtra`; the run must end well. Gives the client's summary.
  std::string RunInEnglish(const std::vector<std::string>& serverExtra, std::vector<std::string> clientArgs) {
    ClearDataInEnglish();
    StartServer({}, serverExtra);
    std::string out;
    EXPECT_EQ(RunClient(std::move(clientArgs), out), 0) << Diagnosis(out);
    StopServer();
    return out;
  }
  // Two fixed-clock runs (seed 7, driven by the camera gestures) in English on one data folder
  // against one game server, each painting "<stem><run>.png": their summaries and pictures.
  struct ShotRun {
    std::string out, png;
  };
  std::array<ShotRun, 2> TwoScreenshotRuns(const std::string& stem) {
    std::array<ShotRun, 2> runs;
    ClearDataInEnglish();
    StartServer({}, {"--game-port", "0"});
    if (!server || !server->started()) return runs;
    std::ofstream(dir / "gestures.txt") << CameraGestures();
    for (int run = 0; run < 2; ++run) {
      const fs::path shot = dir / (stem + std::to_string(run) + ".png");
      EXPECT_EQ(RunClient({"--fixed-clock", "--seed", "7", "--input", (dir / "gestures.txt").string(), "--screenshot",
                           shot.string()},
                          runs[run].out),
                0)
          << Diagnosis(runs[run].out);
      runs[run].png = ReadText(shot);
    }
    server->Signal(SIGTERM);
    EXPECT_EQ(server->Wait(), 0);
    return runs;
  }
  // A fixed-clock run in English on a fresh writable folder, driven by an input script: the
  // summary's line that starts with `start` (checked to be there), the run having ended well
  // with no error reported. `out` keeps the whole summary.
  std::string FixedRunLine(const fs::path& input, int seconds, int seed, const std::string& start, std::string& out) {
    out = RunInEnglish({}, {"--fixed-clock", "--seconds", std::to_string(seconds), "--seed", std::to_string(seed), "--input",
                            input.string()});
    EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
    const std::string line = SummaryLine(out, start);
    EXPECT_FALSE(line.empty()) << Diagnosis(out);
    return line;
  }

  fs::path dir;
  std::unique_ptr<apptest::ChildProcess> server;
  int port = 0;
};

TEST_F(EndToEndTest, StoredLanguageRunsMainAndOpensTheStandingPanels) {
  // A player who chose Chinese before: the preference file of that earlier run.
  std::ofstream(dir / "data" / "prefs.json") << R"({"Language": {"s": "Chinese"}, "FirstSetting": {"i": 1}})";
  StartServer();
  std::string out;
  // The longer runs go on the fixed clock; the first launch below keeps real time.
  const fs::path shot = dir / "shot.png";
  int status = RunClient({"--fixed-clock", "--screenshot", shot.string()}, out);
  EXPECT_EQ(status, 0) << Diagnosis(out);
  EXPECT_NE(out.find("lua Main: ran\n"), std::string::npos) << Diagnosis(out);
  // The screen read back at the end: the phone's 1920 x 1080, the field's ground under a sky of
  // the background colour.
  const std::string png = ReadText(shot);
  EXPECT_NE(out.find("screenshot: 1920 \u00d7 1080 PNG, " + std::to_string(png.size()) + " bytes, "), std::string::npos)
      << Diagnosis(out);
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()),
                                            static_cast<int>(png.size()), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr) << "the screenshot is no PNG";
  EXPECT_EQ(w, 1920);
  EXPECT_EQ(h, 1080);
  // Top row first: the sky above the field's ground, where no panel draws.
  for (int at : {0, 1919, 60 * 1920 + 960, 100 * 1920 + 10}) {
    EXPECT_EQ(px[at * 3], 49) << at;
    EXPECT_EQ(px[at * 3 + 1], 77) << at;
    EXPECT_EQ(px[at * 3 + 2], 121) << at;
  }
  stbi_image_free(px);
  EXPECT_NE(out.find("start-up: complete"), std::string::npos) << Diagnosis(out);
  EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
  EXPECT_NE(out.find("UILoading"), std::string::npos) << Diagnosis(out);
  EXPECT_NE(out.find("VerticalMsg"), std::string::npos) << Diagnosis(out);
  EXPECT_EQ(out.find("UISetDefLanguage"), std::string::npos) << "a stored language asks for none";
  // The demo role's "awake" (0.1 s) when its model is complete, the field's music (heard from its
  // arrival to the end of the run), the two skill sounds the limit lets start and the main
  // player's two relax voices and three footsteps of the fishing round.
  EXPECT_NE(out.find("sounds: 9 played, longest 16.37 s\n"), std::string::npos) << Diagnosis(out);
  const std::string log = ReadText(dir / "client.log");
  EXPECT_NE(log.find("[sample] Main: the language is Chinese"), std::string::npos) << Diagnosis(out);
  EXPECT_NE(log.find("[sample] Main: the UI layer is 5, the server clock counts from 1970-01-01"), std::string::npos)
      << Diagnosis(out);
  // The unit words of the Chinese table.
  EXPECT_NE(out.find("server clock: duration 1\u5929" "01\u65f6" "01\u5206" "01\u79d2\n"), std::string::npos)
      << Diagnosis(out);
  EXPECT_NE(ReadText(dir / "server.log").find("GET /fixlist.txt"), std::string::npos);
}

TEST_F(EndToEndTest, StandingPanelsAndTheLoadingScreenFillTheirLabelsByKey) {
  std::ofstream(dir / "data" / "prefs.json") << R"({"Language": {"s": "En"}, "FirstSetting": {"i": 1}})";
  StartServer();
  std::string out;
  int status = RunClient({"--fixed-clock"}, out);
  EXPECT_EQ(status, 0) << Diagnosis(out);
  // The notice line from a styled row, the version line from "Version {0}" and the app version.
  EXPECT_NE(out.find("mmoclient: VerticalMsg labels: lb_msg \"Welcome to the sample world.\", "
                     "lb_version \"Version 1.0.0.1\"\n"),
            std::string::npos)
      << Diagnosis(out);
  EXPECT_NE(out.find("mmoclient: loading screen version label: \"Version 1.0.0."), std::string::npos)
      << Diagnosis(out);
  EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
}

TEST_F(EndToEndTest, TheSampleMapLoadsAfterStartUpAndFindsTheHouseRoof) {
  std::ofstream(dir / "data" / "prefs.json") << R"({"Language": {"s": "En"}, "FirstSetting": {"i": 1}})";
  StartServer();
  std::string out;
  int status = RunClient({}, out);
  EXPECT_EQ(status, 0) << Diagnosis(out);
  // The house at (10, 10) stands on the ground mesh; its roof slab's top is 3.5 high.
  EXPECT_NE(out.find("mmoclient: ground at y = 3.5 under (10, 10)\n"), std::string::npos) << Diagnosis(out);
  EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
  EXPECT_NE(ReadText(dir / "client.log").find("[sample] ground at y = 3.5 under (10, 10)"), std::string::npos);
}

TEST_F(EndToEndTest, TheFieldsFlagRunsItsLoopingCameraPath) {
  auto run = [&] {
    const std::string out = RunInEnglish({}, {"--fixed-clock", "--seed", "5"});
    const std::string line = SummaryLine(out, "mmoclient: camera-path mover: flag at t=");
    EXPECT_FALSE(line.empty()) << Diagnosis(out);
    return line;
  };
  const std::string line = run();
  ASSERT_FALSE(line.empty());
  // "... flag at t=<s> s, <x>, <z>": the path runs from (2, 20) to (10, 24) in a loop of 4 s.
  float t = 0, x = 0, z = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), "mmoclient: camera-path mover: flag at t=%f s, %f, %f", &t, &x, &z), 3) << line;
  EXPECT_NEAR(t, 10, 0.1) << "reported 10 s after the map's load, the mover playing since";
  const float u = std::fmod(t, 4.0f) / 4.0f;
  EXPECT_NEAR(x, 2 + 8 * u, 0.011) << line;
  EXPECT_NEAR(z, 20 + 4 * u, 0.011) << line;
  EXPECT_EQ(run(), line) << "two fixed-clock runs with one seed print the same line";
}

// Depth of field is on for 1.5 s from the map's entry; the quest circle blurs the view for 2 s,
// drawn 2.5 s with its fade-out. Every hook gives its temporaries back, and a second fixed-clock
// run with the same seed counts the same hooks and blits.
TEST_F(EndToEndTest, TheSampleViewHasDepthOfFieldAndTheQuestCircleBlursItForTwoSeconds) {
  auto run = [&] {
    const std::string out = RunInEnglish({}, {"--fixed-clock", "--seed", "5", "--seconds", "16"});
    EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
    EXPECT_NE(out.find("mmoclient: UIFirstPerson: opened, blur begun and ended once\n"), std::string::npos) << Diagnosis(out);
    const std::string line = SummaryLine(out, "mmoclient: image effects: ");
    EXPECT_FALSE(line.empty()) << Diagnosis(out);
    return line;
  };
  const std::string line = run();
  long hooks = 0, blits = 0;
  float drawn = 0;
  char balance[32] = {};
  ASSERT_EQ(std::sscanf(line.c_str(), "mmoclient: image effects: hooks %ld frames, blits %ld, temporaries %31[a-z], quest blur drawn %f s",
                        &hooks, &blits, balance, &drawn),
            4)
      << line;
  EXPECT_GT(hooks, 100);
  EXPECT_GE(blits, 3 * hooks) << "each hook draws depth of field (three blits) or the quest blur (two), then the final copy";
  EXPECT_STREQ(balance, "balanced");
  EXPECT_FLOAT_EQ(drawn, 2.5f);
  EXPECT_EQ(run(), line) << "two fixed-clock runs with one seed print the same line";
}

// Once the field is entered the sample scripts fly three icons of two items: they start 0.3 s
// apart, the last is gone 1.6 s after the first started, and the effect pool's counters end at 0.
TEST_F(EndToEndTest, TheSampleItemIconsFlyInTurnAndThePoolCountersEndAtZero) {
  auto run = [&] {
    const std::string out = RunInEnglish({}, {"--fixed-clock", "--seed", "5"});
    const std::string line = SummaryLine(out, "mmoclient: item fly: ");
    EXPECT_FALSE(line.empty()) << Diagnosis(out);
    return line;
  };
  const std::string line = run();
  ASSERT_FALSE(line.empty());
  int icons = 0, arrived = 0;
  float s0 = -1, s1 = -1, s2 = -1, last = -1;
  ASSERT_EQ(std::sscanf(line.c_str(), "mmoclient: item fly: %d icons, started %f, %f, %f s, %d arrived, last at %f s", &icons,
                        &s0, &s1, &s2, &arrived, &last),
            6)
      << line;
  EXPECT_EQ(icons, 3);
  EXPECT_EQ(arrived, 3);
  EXPECT_FLOAT_EQ(s0, 0);
  EXPECT_NEAR(s1, 0.3f, 0.005f);
  EXPECT_NEAR(s2, 0.6f, 0.005f);
  EXPECT_GE(last, 1.595f) << line;
  EXPECT_LE(last, 1.6f + 1.0f / 30 + 0.005f) << "within a frame of 1.6 s: " << line;
  EXPECT_NE(line.find("counters at the end 0 0 0 0"), std::string::npos) << line;
  EXPECT_EQ(run(), line) << "two fixed-clock runs with one seed print the same line";
}

TEST_F(EndToEndTest, TheFieldsBakedWalkMapLoadsAndGivesAWayPointPathAroundTheHouse) {
  std::ofstream(dir / "data" / "prefs.json") << R"({"Language": {"s": "En"}, "FirstSetting": {"i": 1}})";
  StartServer();
  std::string lines[2];
  for (std::string& line : lines) {
    std::string out;
    int status = RunClient({"--fixed-clock"}, out);
    EXPECT_EQ(status, 0) << Diagnosis(out);
    // Baked from the field's outlines: 9 walkable triangles around the house and 2 under its
    // walls; the house's floor is 0.5 high; 9 way points west, south and east of the house, all 36 pairs routed.
    const std::size_t at = out.find("mmoclient: walk map: map 1001, 11 triangles; path: ");
    ASSERT_NE(at, std::string::npos) << Diagnosis(out);
    line = out.substr(at, out.find('\n', at) - at);
    EXPECT_TRUE(line.ends_with(" points; height: 0.5, way points 9, pairs 36")) << line;
    // Around the house by the way points' leg from the baked table: the start, the way point
    // south of the house, the leg's last way point and the end (WalkMapBakeTest checks the points).
    const int points = std::stoi(line.substr(line.find("path: ") + 6));
    EXPECT_EQ(points, 4) << line;
    EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
  }
  EXPECT_EQ(lines[0], lines[1]);
}

// The UTC+1 date of this machine's clock, which sample-server's clock is.
std::string ServerZoneDate() {
  const std::time_t t = std::time(nullptr) + 3600;
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
  return text;
}

TEST_F(EndToEndTest, TheServerClockComesFromSampleServerInItsZone) {
  std::ofstream(dir / "data" / "prefs.json") << R"({"Language": {"s": "En"}, "FirstSetting": {"i": 1}})";
  const std::string before = ServerZoneDate();
  StartServer();
  std::string out;
  int status = RunClient({"--fixed-clock"}, out);
  const std::string after = ServerZoneDate();
  EXPECT_EQ(status, 0) << Diagnosis(out);
  EXPECT_NE(out.find("mmoclient: server clock: duration 1D01H01M01S\n"), std::string::npos) << Diagnosis(out);
  const bool dated = out.find("mmoclient: server clock: server-local date " + before + "\n") != std::string::npos ||
                     out.find("mmoclient: server clock: server-local date " + after + "\n") != std::string::npos;
  EXPECT_TRUE(dated) << "expected " << before << " (or " << after << ")\n" << Diagnosis(out);
  EXPECT_NE(out.find("mmoclient: server clock: chat line \"Greenvale herald: the market opens at the square!\"\n"),
            std::string::npos)
      << Diagnosis(out);
  EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
  EXPECT_NE(ReadText(dir / "server.log").find("GET /servertime"), std::string::npos);
  EXPECT_NE(ReadText(dir / "client.log").find("serverUtc   "), std::string::npos) << "the measurement is logged";
}

TEST_F(EndToEndTest, TheDemoRoleBecomesAModelAfterTheMapAndPlaysRelax) {
  std::ofstream(dir / "data" / "prefs.json") << R"({"Language": {"s": "En"}, "FirstSetting": {"i": 1}})";
  StartServer();
  std::string out;
  int status = RunClient({"--fixed-clock"}, out);
  EXPECT_EQ(status, 0) << Diagnosis(out);
  EXPECT_NE(out.find("mmoclient: buffs: 2 rows\n"), std::string::npos) << out;
  EXPECT_NE(out.find("mmoclient: roles: demo role loaded (parts 2, clips 2, state Finish)\n"), std::string::npos)
      << Diagnosis(out);
  EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
  EXPECT_NE(ReadText(dir / "client.log").find("[sample] roles: the demo role plays relax"), std::string::npos)
      << Diagnosis(out);
}

TEST_F(EndToEndTest, TheSampleCrowdLoadsNearestFirstAndTheReturningRoleComesFromTheCache) {
  std::ofstream(dir / "data" / "prefs.json") << R"({"Language": {"s": "En"}, "FirstSetting": {"i": 1}})";
  StartServer();
  std::string out;
  int status = RunClient({"--fixed-clock"}, out);
  EXPECT_EQ(status, 0) << Diagnosis(out);
  EXPECT_NE(out.find("mmoclient: role loads: 6 roles, started 1 + 1 + 1 + 2 + 1 over five ticks, 1 path kept in cache\n"),
            std::string::npos)
      << Diagnosis(out);
  EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
  const std::string log = ReadText(dir / "client.log");
  const std::size_t two = log.find("[sample] role 2 at distance 2 loaded role_archer");
  const std::size_t five = log.find("[sample] role 5 at distance 5 loaded role_mage");
  const std::size_t nine = log.find("[sample] role 9 at distance 9 loaded role_knight");
  ASSERT_NE(two, std::string::npos) << Diagnosis(out);
  ASSERT_NE(five, std::string::npos) << Diagnosis(out);
  ASSERT_NE(nine, std::string::npos) << Diagnosis(out);
  EXPECT_LT(two, five);
  EXPECT_LT(five, nine);
  EXPECT_NE(log.find("[sample] roles loaded in the order 2, 5, 9"), std::string::npos) << Diagnosis(out);
  EXPECT_NE(log.find("[sample] role 2 is back: role_archer came from the cache, no second load"), std::string::npos)
      << Diagnosis(out);
}

TEST_F(EndToEndTest, TheNoticeLabelGetsARedPointAndTheAimPanelShowsForTwoSeconds) {
  std::ofstream(dir / "data" / "prefs.json") << R"({"Language": {"s": "En"}, "FirstSetting": {"i": 1}})";
  StartServer();
  std::string out;
  int status = RunClient({}, out);
  EXPECT_EQ(status, 0) << Diagnosis(out);
  // The label is 100 × 100: the point's centre sits 15 inside its top-right corner.
  EXPECT_NE(out.find("mmoclient: red point at (35, 35, 0) on lb_msg\n"), std::string::npos) << Diagnosis(out);
  EXPECT_NE(out.find("mmoclient: UIFirstPerson: opened, blur begun and ended once\n"), std::string::npos)
      << Diagnosis(out);
  EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
  const std::string log = ReadText(dir / "client.log");
  const std::size_t on = log.find("[sample] OnFpsStateChange(true)");
  const std::size_t off = log.find("[sample] OnFpsStateChange(false)");
  ASSERT_NE(on, std::string::npos) << Diagnosis(out);
  ASSERT_NE(off, std::string::npos) << Diagnosis(out);
  EXPECT_LT(on, off);
}

TEST_F(EndToEndTest, TheSampleMapsRockAndBeaconFireTheirClipEventsWhileTheMapIsLoaded) {
  std::ofstream(dir / "data" / "prefs.json") << R"({"Language": {"s": "En"}, "FirstSetting": {"i": 1}})";
  StartServer();
  std::string out;
  int status = RunClient({"--fixed-clock"}, out);
  EXPECT_EQ(status, 0) << Diagnosis(out);
  EXPECT_NE(ReadText(dir / "client.log").find("[sample] the field map is loaded"), std::string::npos) << Diagnosis(out);
  // The rock's looping 1 s clip has one event, the beacon's looping 2 s clip one: three events
  // every two seconds for as long as the map is loaded.
  const std::size_t at = out.find("mmoclient: clip events: ");
  ASSERT_NE(at, std::string::npos) << Diagnosis(out);
  long events = 0;
  double seconds = 0;
  ASSERT_EQ(std::sscanf(out.c_str() + at, "mmoclient: clip events: %ld in %lf s", &events, &seconds), 2) << out;
  EXPECT_GT(seconds, 5) << out;
  EXPECT_LT(seconds, 20) << out;
  EXPECT_LE(std::abs(events - static_cast<long>(1.5 * seconds)), 2) << out;
  EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
}

TEST_F(EndToEndTest, TheSampleListSpringsBackFromAPullAndGlidesAfterAFling) {
  // The list opens with the field map, well before frame 200 on the fixed clock. A second finger
  // pulls it at frame 200 (five moves of 20 px down: past the 40 px drag threshold its top comes
  // 60 units into the view) and flings it at frame 260 (three moves of 20 px up: one drag step).
  std::string script = "@200 touch 1 began 1760 540\n";
  for (int k = 1; k <= 5; ++k) script += "@" + std::to_string(200 + k) + " touch 1 moved 1760 " + std::to_string(540 - 20 * k) + "\n";
  script += "@206 touch 1 ended 1760 440\n@260 touch 1 began 1760 540\n";
  for (int k = 1; k <= 3; ++k) script += "@" + std::to_string(260 + k) + " touch 1 moved 1760 " + std::to_string(540 + 20 * k) + "\n";
  script += "@264 touch 1 ended 1760 600\n";
  std::ofstream(dir / "list.txt") << script;
  auto run = [&] {
    std::string out;
    const std::string line = FixedRunLine(dir / "list.txt", 12, 3, "mmoclient: scroll: ", out);
    EXPECT_NE(out.find("SampleList"), std::string::npos) << Diagnosis(out);
    return line;
  };
  const std::string first = run(), second = run();
  int flings = 0, y = 0, stopped = 0, sprang = 0;
  ASSERT_EQ(std::sscanf(first.c_str(), "mmoclient: scroll: %d flings, last flung to %d, stopped after %d frames, sprang back in %d frames",
                        &flings, &y, &stopped, &sprang),
            4)
      << first;
  EXPECT_EQ(flings, 2) << first;
  EXPECT_GT(stopped, 0) << first;
  EXPECT_GT(sprang, 0) << first;
  // The fling left the content inside the view: scrolled down from its top by the drag step (20)
  // and the glide after it, and far from the end of its 600-unit range.
  EXPECT_GT(y, 20) << first;
  EXPECT_LT(y, 600) << first;
  EXPECT_EQ(first, second);
}

TEST_F(EndToEndTest, TheSampleMiniMapShowsItsMarkersAndPathAndTheCarouselComesToRestOnASlot) {
  // The map panel opens with the field map: map 1001's picture around the main player with two
  // markers (one inside the 60-unit window, one far east, flagged) and, once the walk map is in,
  // the dots of a path around the house. From frame 210 a finger flicks the carousel's front item
  // to the right every 90 frames.
  std::string script;
  for (int frame = 210; frame < 420; frame += 90) {
    script += "@" + std::to_string(frame) + " touch 9 began 960 170\n";
    for (int k = 1; k <= 5; ++k)
      script += "@" + std::to_string(frame + k) + " touch 9 moved " + std::to_string(960 + 40 * k) + " 170\n";
    script += "@" + std::to_string(frame + 6) + " touch 9 ended 1160 170\n";
  }
  std::ofstream(dir / "map.txt") << script;
  auto run = [&] {
    std::string out;
    const std::string map = FixedRunLine(dir / "map.txt", 16, 7, "mmoclient: mini-map: ", out);
    return std::make_pair(map, SummaryLine(out, "mmoclient: carousel: "));
  };
  const auto first = run(), second = run();
  int w = 0, h = 0, shown = -1, arrows = -1, dots = -1;
  ASSERT_EQ(std::sscanf(first.first.c_str(), "mmoclient: mini-map: window %d × %d, markers shown %d, edge arrows %d, path dots %d",
                        &w, &h, &shown, &arrows, &dots),
            5)
      << first.first;
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(240, 240)) << first.first;
  EXPECT_EQ(shown, 1) << "the keeper by the house; the gate lies far outside";
  EXPECT_EQ(arrows, 1) << "the flagged gate points from the window's edge";
  EXPECT_GE(dots, 1) << first.first;
  // Each flick ends on a slot, which names the item standing in front.
  int item = 0;
  ASSERT_EQ(std::sscanf(first.second.c_str(), "mmoclient: carousel: selected Item%d", &item), 1) << first.second;
  EXPECT_GE(item, 1);
  EXPECT_LE(item, 5);
  EXPECT_EQ(first, second);
}

// The status panel opens with the field map: a 90 s countdown fill on real time, a time slider
// that hides after 3 s of game time, a radar chart eased to six values (1.3 and -0.2 clamped) and
// three reels spun once. The reels' stops are game times, compared as such: in column order,
// about half a second apart (frames on a loaded machine do not matter under the fixed clock).
// Two runs give the same line and the same picture, which shows the panel.
TEST_F(EndToEndTest, TheSampleStatusPanelCountsDownHidesItsSliderEasesItsChartAndStopsItsReelsInTurn) {
  std::string lines[2], files[2];
  for (int run = 0; run < 2; ++run) {
    const fs::path shot = dir / ("status" + std::to_string(run) + ".png");
    const std::string out = RunInEnglish({}, {"--fixed-clock", "--seconds", "14", "--seed", "7", "--screenshot", shot.string()});
    EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
    lines[run] = SummaryLine(out, "mmoclient: status panel: ");
    files[run] = ReadText(shot);
  }
  const std::string& line = lines[0];
  int countdown = 0;
  float hidden = 0, t1 = 0, t2 = 0, t3 = 0;
  char chart[128] = {};
  ASSERT_EQ(std::sscanf(line.c_str(),
                        "mmoclient: status panel: countdown %d, time slider hidden at %f s, chart %127[0-9. ], reels "
                        "stopped at %f, %f, %f s",
                        &countdown, &hidden, chart, &t1, &t2, &t3),
            6)
      << line;
  EXPECT_GT(countdown, 80) << line;
  EXPECT_LE(countdown, 87) << "at least 3 s of the 90 have gone: " << line;
  EXPECT_NE(line.find("time slider hidden at 3.0 s"), std::string::npos) << line;
  EXPECT_EQ(std::string(chart), "0.90 0.60 1.00 0.40 0.00 0.75") << line;
  EXPECT_NEAR(t1, 2.0, 0.15) << line;
  EXPECT_NEAR(t2 - t1, 0.5, 0.15) << line;
  EXPECT_NEAR(t3 - t2, 0.5, 0.15) << line;
  EXPECT_EQ(lines[0], lines[1]);
  EXPECT_EQ(files[0], files[1]);
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(files[0].data()),
                                            static_cast<int>(files[0].size()), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr) << "the screenshot is no PNG";
  ASSERT_EQ(w, 1920);
  ASSERT_EQ(h, 1080);
  // The chart, 330 px left of the centre and 40 above it, paints in its shader's flat colour
  // (sample/ShadersAB/UI/MeshUI.shader) over its backing: a hexagon of 214 × 186 px at full
  // values, less with these.
  auto isChart = [&](int x, int yDown) {
    const unsigned char* p = px + (static_cast<std::size_t>(yDown) * w + x) * 3;
    return p[0] == 255 && p[1] == 199 && p[2] == 51;
  };
  int chartPixels = 0;
  for (int y = 540 - 40 - 93; y < 540 - 40 + 93; ++y)
    for (int x = 630 - 107; x < 630 + 107; ++x) chartPixels += isChart(x, y);
  EXPECT_GT(chartPixels, 8000) << "the eased chart";
  EXPECT_LT(chartPixels, 214 * 186 * 3 / 4) << "short of the full hexagon";
  EXPECT_TRUE(isChart(630, 500)) << "the chart's centre";
  EXPECT_FALSE(isChart(630 - 40, 500 + 50)) << "the lower-left corner, at 0, folds into the centre";
  stbi_image_free(px);
}

TEST_F(EndToEndTest, AFirstRunPicksTheListedLevelShowsTheGuideArrowsAndTheNextRunKeepsTheLevel) {
  // The phone profile's model is listed at level 2: the medium preset, and the phone's first run
  // ends at resolution level 1, three quarters of the 1920 × 1080 screen. On entering the map the
  // scripts show guide arrows toward the pond: twelve of their sixteen points.
  const std::string want = "mmoclient: settings: first-run level 2, resolution 1440 \u00d7 810, effect cap 30, fps 30; path "
                           "mesh 12 arrows";
  ClearDataInEnglish(true);
  auto run = [&] {
    StartServer({}, {});
    std::string out;
    EXPECT_EQ(RunClient({"--fixed-clock", "--seconds", "16", "--seed", "7"}, out), 0) << Diagnosis(out);
    StopServer();
    EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
    return SummaryLine(out, "mmoclient: settings: ");
  };
  const std::string first = run();
  EXPECT_EQ(first, want);
  const std::string prefs = ReadText(dir / "data" / "prefs.json");
  EXPECT_NE(prefs.find("\"FirstSetting\""), std::string::npos) << prefs;
  // The same writable folder again: no first run, the stored level and settings apply as they are.
  EXPECT_EQ(run(), first);
}

TEST_F(EndToEndTest, TheSampleListsGridShowsAThousandRowsThroughTwelveItemsAndThePanelSlidesIn) {
  // The list opens with the field map and slides in from the right over half a second. From
  // frame 200 a finger flings the grid view beside it toward later rows every 60 frames (five
  // moves of 40 px up): items leave the top, wrap below and are refilled, each refill asking its
  // row's table for a layout.
  std::string script;
  for (int frame = 200; frame < 340; frame += 60) {
    script += "@" + std::to_string(frame) + " touch 5 began 1320 500\n";
    for (int k = 1; k <= 5; ++k)
      script += "@" + std::to_string(frame + k) + " touch 5 moved 1320 " + std::to_string(500 + 40 * k) + "\n";
    script += "@" + std::to_string(frame + 6) + " touch 5 ended 1320 700\n";
  }
  std::ofstream(dir / "grid.txt") << script;
  auto run = [&] {
    std::string out;
    return FixedRunLine(dir / "grid.txt", 14, 5, "mmoclient: table: ", out);
  };
  const std::string first = run(), second = run();
  int relayouts = 0, rows = 0, items = 0, firstIndex = 0, fills = 0, x = -1, y = -1, z = -1;
  ASSERT_EQ(std::sscanf(first.c_str(),
                        "mmoclient: table: %d relayouts; grid: rows %d, items %d, first index %d, fills %d; panel slide: "
                        "ended at (%d, %d, %d)",
                        &relayouts, &rows, &items, &firstIndex, &fills, &x, &y, &z),
            8)
      << first;
  EXPECT_EQ(rows, 1000) << first;
  EXPECT_EQ(items, 12) << first;
  // The slide ended where the panel stands.
  EXPECT_EQ(std::make_tuple(x, y, z), std::make_tuple(0, 0, 0)) << first;
  // The flings took the view past the first dozen rows: more refills than items, each asking
  // for a relayout, which coalesce per frame and table.
  EXPECT_GT(firstIndex, 12) << first;
  EXPECT_LT(firstIndex, 1000) << first;
  EXPECT_GT(fills, 12 + firstIndex / 2) << first;
  EXPECT_GT(relayouts, 12) << first;
  EXPECT_LE(relayouts, fills + 12) << first;
  EXPECT_EQ(first, second);
}

TEST_F(EndToEndTest, TheSampleListsTitleEffectDrawsBetweenItsWidgetsTheMailShowsAndThePreviewTurns) {
  // The list opens with the field map: its title's sparks bind behind the title frame, the new-mail
  // icon is switched on and the role preview shows the player model. From frame 240 a finger drags
  // across the preview every 90 frames (six moves of 20 px to the right).
  std::string script;
  for (int frame = 240; frame < 420; frame += 90) {
    script += "@" + std::to_string(frame) + " touch 6 began 240 210\n";
    for (int k = 1; k <= 6; ++k)
      script += "@" + std::to_string(frame + k) + " touch 6 moved " + std::to_string(240 + 20 * k) + " 210\n";
    script += "@" + std::to_string(frame + 7) + " touch 6 ended 360 210\n";
  }
  std::ofstream(dir / "preview.txt") << script;
  auto run = [&] {
    std::string out;
    const std::string effect = FixedRunLine(dir / "preview.txt", 16, 7, "mmoclient: ui effect: ", out);
    return std::make_tuple(effect, SummaryLine(out, "mmoclient: new mail: "), SummaryLine(out, "mmoclient: preview: "));
  };
  const auto first = run(), second = run();
  const auto& [effect, mail, preview] = first;
  int queue = 0, below = 0, above = 0;
  char clip[32] = {};
  ASSERT_EQ(std::sscanf(effect.c_str(), "mmoclient: ui effect: queue %d between %d and %d, clip %31s", &queue, &below,
                        &above, clip),
            4)
      << effect;
  EXPECT_GT(queue, below) << effect;
  EXPECT_LT(queue, above) << effect;
  EXPECT_STREQ(clip, "none") << effect;
  EXPECT_EQ(mail, "mmoclient: new mail: shown");
  int width = 0, height = 0, yaw = -1;
  ASSERT_EQ(std::sscanf(preview.c_str(), "mmoclient: preview: %d × %d target, yaw %d", &width, &height, &yaw), 3)
      << preview;
  EXPECT_EQ(std::make_pair(width, height), std::make_pair(600, 450));
  // Two drags to the right, each turning the model the other way.
  EXPECT_GT(yaw, 180) << preview;
  EXPECT_LT(yaw, 360) << preview;
  EXPECT_EQ(first, second);
}

TEST_F(EndToEndTest, TheFollowCameraTurnsWithTheScriptedDragZoomsWithThePinchAndStopsBeforeTheWall) {
  // First launch: the language taps up to frame 450, then the camera's gestures. The drag of
  // (+80, -120) px turns the view a quarter degree a pixel from yaw 0 and pitch 10; the pinch of
  // +100 px brings the distance from 10 to 7, close enough on foot to ask for the watch view. The
  // drag's release and the pinch's first finger 0.3 s later make a double click, which swings the
  // camera behind the main player, who faces east since the fishing round's run: an accelerated
  // turn toward yaw -90 at a mean 40 degrees a second, all but done when the 20 s run ends. The
  // wall box behind the entry point pulls the camera in.
  auto run = [&] {
    ClearData();
    StartServer();
    std::string out;
    EXPECT_EQ(RunClient({"--fixed-clock", "--seed", "1", "--input", WriteTaps()}, out), 0) << Diagnosis(out);
    StopServer();
    EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
    EXPECT_NE(ReadText(dir / "client.log").find("[sample] camera: watch view true\n"), std::string::npos)
        << Diagnosis(out);
    const std::string line = SummaryLine(out, "mmoclient: camera: ");
    EXPECT_FALSE(line.empty()) << Diagnosis(out);
    return line;
  };
  const std::string first = run(), second = run();
  unsigned following = 0, pulledIn = 0, shakes = 0;
  float yaw = 0, pitch = 0, distance = 0;
  ASSERT_EQ(std::sscanf(first.c_str(), "mmoclient: camera: following %u, yaw %f, pitch %f, distance %f, pulled in %u frames, shakes %u",
                        &following, &yaw, &pitch, &distance, &pulledIn, &shakes),
            6)
      << first;
  EXPECT_EQ(following, 10001u);
  EXPECT_NEAR(yaw, -90, 10) << first;
  EXPECT_FLOAT_EQ(pitch, 40);
  EXPECT_FLOAT_EQ(distance, 7);
  EXPECT_GT(pulledIn, 0u);
  EXPECT_EQ(shakes, 1u);
  EXPECT_EQ(first, second);
}

TEST_F(EndToEndTest, TheLogosPlayBeforeTheLoginTheFieldsMusicFadesInAndSkillSoundsKeepToTheirLimit) {
  // The first scene's video player plays the three 0.5 s start-up videos in order; map 1001's
  // music fades in over 2 s to 0.5 and stays; the sample casts a 1 s skill sound three times in
  // one frame, and "Config/SoundConfig.txt" lets two player-skill sounds run at once.
  auto run = [&] {
    const std::string out = RunInEnglish({}, {"--fixed-clock", "--seconds", "12"});
    EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
    const std::string line = SummaryLine(out, "mmoclient: music: ");
    EXPECT_FALSE(line.empty()) << Diagnosis(out);
    return line;
  };
  const std::string first = run(), second = run();
  EXPECT_EQ(first.substr(0, first.find("; one-shots")), "mmoclient: music: sound/bgm_field.ogg state EPS_Playing volume 0.50");
  EXPECT_NE(first.find("; skill sounds started 2 refused 1; videos: Logo1, Logo2, cg_login"), std::string::npos) << first;
  EXPECT_EQ(first, second);
}

TEST_F(EndToEndTest, TheSampleListsItemMovesToTheOtherSlotAndItsButtonShowsATooltip) {
  // The list opens with the field map, well before frame 200 on the fixed clock. A finger drags
  // the item from the first slot (screen 1560, 690) to the second (1560, 390) at frame 200, and
  // at frame 300 rests on the list's button for 45 frames (1.5 s): past the 1 s tooltip delay.
  std::string script = "@200 touch 2 began 1560 690\n";
  for (int k = 1; k <= 6; ++k) script += "@" + std::to_string(200 + k) + " touch 2 moved 1560 " + std::to_string(690 - 50 * k) + "\n";
  script += "@207 touch 2 ended 1560 390\n@300 touch 2 began 1560 190\n@345 touch 2 ended 1560 190\n";
  std::ofstream(dir / "dragdrop.txt") << script;
  auto run = [&] {
    const std::string out =
        RunInEnglish({}, {"--fixed-clock", "--seconds", "14", "--seed", "3", "--input", (dir / "dragdrop.txt").string()});
    EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
    EXPECT_NE(out.find("mmoclient: drag-drop: item moved 1 times, now under SlotB/Holder\n"), std::string::npos)
        << Diagnosis(out);
    EXPECT_NE(out.find("mmoclient: tooltip: shown 1, hidden 1\n"), std::string::npos) << Diagnosis(out);
    std::string lines;
    for (const char* key : {"mmoclient: drag-drop: ", "mmoclient: tooltip: "})
      if (std::size_t at = out.find(key); at != std::string::npos) lines += out.substr(at, out.find('\n', at) - at) + "\n";
    return lines;
  };
  const std::string first = run(), second = run();
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, second);
}

TEST_F(EndToEndTest, TheSampleListsGuardedButtonTakesTwoOfThreeTapsItsHeldButtonALongPressAndItsBarTrails) {
  // The list opens with the field map, well before frame 200 on the fixed clock. A finger taps the
  // guarded button (screen 1340, 100) at frames 200, 206 and 215 (0 s, 0.2 s and 0.5 s): the
  // second falls inside the 0.3 s click guard. At frame 260 another holds the held button
  // (1340, 190) for 45 frames (1.5 s, past the 1 s long-press delay). The scripts drop the bar
  // from 0.8 to 0.3 a second after the list is in; its trail closes in 0.5 s.
  std::string script;
  for (int frame : {200, 206, 215})
    script += "@" + std::to_string(frame) + " touch 7 began 1340 100\n@" + std::to_string(frame + 1) +
              " touch 7 ended 1340 100\n";
  script += "@260 touch 8 began 1340 190\n@305 touch 8 ended 1340 190\n";
  std::ofstream(dir / "controls.txt") << script;
  auto run = [&] {
    const std::string out =
        RunInEnglish({}, {"--fixed-clock", "--seconds", "14", "--seed", "5", "--input", (dir / "controls.txt").string()});
    EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
    const std::string line = SummaryLine(out, "mmoclient: clicks: ");
    EXPECT_EQ(line, "mmoclient: clicks: 2 handled, 1 guarded; long press: 1; bar trail: 0.8 \u2192 0.3 in 0.5 s")
        << Diagnosis(out);
    return line;
  };
  const std::string first = run(), second = run();
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, second);
}

TEST_F(EndToEndTest, TheSampleListShowsTheChatLinesEmoticonTheNoticesLinkAndTheTickerDropsTheStaleNotice) {
  // With its answer to the map entry the game server sends a chat line ("@05", "#022" and a
  // "[[7#Go]]" button) and two notices, the second 11 s behind its clock. The emoticon fill makes
  // the icon and the emoticon; the fresh notice's hyper text has three nodes (a picture and two
  // runs) and its linked run starts 8 pixels right of the picture's 32: at frame 400 a finger taps
  // it (screen 100, 924); the ticker shows the fresh notice and drops the stale one.
  std::ofstream(dir / "link.txt") << "@400 touch 9 began 100 924\n@401 touch 9 ended 100 924\n";
  auto run = [&] {
    const std::string out = RunInEnglish({"--game-port", "0", "--start-time", "2025-01-01"},
                                         {"--fixed-clock", "--seconds", "16", "--seed", "6", "--input",
                                          (dir / "link.txt").string()});
    EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
    const std::string line = SummaryLine(out, "mmoclient: rich text: ");
    EXPECT_EQ(line,
              "mmoclient: rich text: chat 2 children, 1 emoticons; hyper text 3 nodes; link called 1; ticker shown 1, "
              "dropped 1")
        << Diagnosis(out);
    return line;
  };
  const std::string first = run(), second = run();
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, second);
}

TEST_F(EndToEndTest, FirstLaunchAsksForTheLanguageAndGoesOnWithTheChoice) {
  // No preference file: the language choice opens. The English button sits at the centre of the
  // 1920 x 1080 screen; the script taps there every half second, which does nothing until the
  // panel is up and lands on the loading screen afterwards.
  std::string script;
  for (int frame = 10; frame < 450; frame += 15) {
    script += "@" + std::to_string(frame) + " touch 0 began 960 540\n";
    script += "@" + std::to_string(frame + 2) + " touch 0 ended 960 540\n";
  }
  std::ofstream(dir / "taps.txt") << script;
  StartServer();
  std::string out;
  int status = RunClient({"--input", (dir / "taps.txt").string()}, out);
  EXPECT_EQ(status, 0) << Diagnosis(out);
  EXPECT_NE(out.find("clock: real time; seed "), std::string::npos) << Diagnosis(out);
  EXPECT_NE(out.find("run ended: the bound of 20 s was reached"), std::string::npos) << Diagnosis(out);
  EXPECT_NE(out.find("UISetDefLanguage"), std::string::npos) << Diagnosis(out);
  EXPECT_NE(out.find("lua Main: ran\n"), std::string::npos) << Diagnosis(out);
  EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
  // The welcome comes from the English table the choice loaded.
  EXPECT_NE(ReadText(dir / "client.log").find("[sample] Main: the language is En - \"Welcome to the sample world.\""),
            std::string::npos)
      << Diagnosis(out);
  EXPECT_NE(ReadText(dir / "data" / "prefs.json").find("\"En\""), std::string::npos) << "the choice is stored";
}

TEST_F(EndToEndTest, AndroidAndWindowsProfilesBothRunAndNameTheJavaCallLog) {
  // On Android the platform bridges call the Java side (the channel SDK manager, the system bars,
  // the brightness given back at quit); elsewhere there is no Java side and no call is made.
  // Nothing calls the voice SDK yet.
  std::ofstream(dir / "android.json") << R"({"platform": "Android"})";
  std::ofstream(dir / "windows.json") << R"({"platform": "WindowsPlayer", "isEditor": false})";
  StartServer();
  for (const char* profile : {"android.json", "windows.json"}) {
    SCOPED_TRACE(profile);
    ClearDataInEnglish();
    std::string out;
    int status = RunClient({"--profile", (dir / profile).string(), "--fixed-clock"}, out);
    EXPECT_EQ(status, 0) << Diagnosis(out);
    EXPECT_NE(out.find("start-up: complete"), std::string::npos) << Diagnosis(out);
    const bool android = std::string(profile) == "android.json";
    EXPECT_EQ(out.find("mmoclient: java calls: 0\n") == std::string::npos, android) << Diagnosis(out);
    EXPECT_EQ(out.find("mmoclient:   com.vendrakeqo.sdk.SDKManager.getInstance()\n") != std::string::npos, android)
        << Diagnosis(out);
    EXPECT_EQ(out.find("mmoclient:   android.view.View.setSystemUiVisibility(5894)\n") != std::string::npos, android)
        << Diagnosis(out);
    EXPECT_NE(out.find("mmoclient: voice: not initialised\n"), std::string::npos) << Diagnosis(out);
    // Without a Java side the idle dimmer's wake at quit and the shared picture's album hand-off
    // ask nothing of it: no error of theirs.
    EXPECT_EQ(out.find("changeScreenBrightness: there is no Java side"), std::string::npos) << Diagnosis(out);
    EXPECT_EQ(out.find("UIShare: the picture cannot go to the album"), std::string::npos) << Diagnosis(out);
  }
}

TEST_F(EndToEndTest, ServerPrintsItsPortFirstAndStopsOnSigterm) {
  StartServer();
  server->Signal(SIGTERM);
  EXPECT_EQ(server->Wait(), 0);
  EXPECT_NE(ReadText(dir / "server.log").find("stopped"), std::string::npos);
}

TEST_F(EndToEndTest, TheGamePortRunsItsScriptAgainstANetServiceClient) {
  // The game server sends one 6-byte frame and cuts the connection once it is out.
  std::ofstream(dir / "game.txt") << "# read the client's hello, then one frame and a cut\n"
                                     "read 5\ncut 6\nsend hex:0100060000000000\n";
  server = std::make_unique<apptest::ChildProcess>(
      std::vector<std::string>{MM_SERVER_EXE, "--port", "0", "--game-port", "0", "--game-script",
                               (dir / "game.txt").string()},
      (dir / "server.log").string());
  ASSERT_TRUE(server->started());
  std::string httpLine, gameLine;
  ASSERT_TRUE(server->ReadLine(httpLine) && server->ReadLine(gameLine)) << ReadText(dir / "server.log");
  const int gamePort = std::stoi(gameLine);
  ASSERT_GT(gamePort, 0);
  EXPECT_NE(gamePort, std::stoi(httpLine));

  engine::MainThreadQueue queue;
  engine::NetService net(queue);
  ASSERT_TRUE(net.Start());
  engine::NetStrand strand = net.MakeStrand();
  auto socket = net.OpenSocket(strand);
  struct Seen {
    std::error_code connect, end;
    std::string bytes;
    char buffer[4096];
  };
  auto seen = std::make_shared<Seen>();
  std::promise<void> done;
  std::function<void()> readNext = [&, seen] {
    socket->async_read_some(asio::buffer(seen->buffer), [&, seen](std::error_code ec, std::size_t n) {
      seen->bytes.append(seen->buffer, n);
      if (ec) {
        seen->end = ec;
        return done.set_value();
      }
      readNext();
    });
  };
  const std::string hello = "hello";
  socket->async_connect({asio::ip::make_address("127.0.0.1"), static_cast<std::uint16_t>(gamePort)},
                        [&, seen](std::error_code ec) {
                          seen->connect = ec;
                          if (ec) return done.set_value();
                          asio::async_write(*socket, asio::buffer(hello), [](std::error_code, std::size_t) {});
                          readNext();
                        });
  ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
  net.CloseSocket(socket, strand);
  net.Stop();
  EXPECT_FALSE(seen->connect) << seen->connect.message();
  EXPECT_EQ(seen->bytes, std::string("\x01\x00\x06\x00\x00\x00", 6)) << "the frame, and nothing of the cut rest";
  EXPECT_EQ(seen->end, asio::error::eof) << seen->end.message();

  server->Signal(SIGTERM);
  EXPECT_EQ(server->Wait(), 0);
  const std::string log = ReadText(dir / "server.log");
  EXPECT_NE(log.find("game connection 1 at "), std::string::npos) << log;
  EXPECT_NE(log.find(": 5 bytes 68656c6c6f"), std::string::npos) << log;  // "hello"
  EXPECT_NE(log.find("game port " + gameLine + ": 1 connections"), std::string::npos) << log;
}

TEST_F(EndToEndTest, ClientRefusesBadOptionsAndMissingPackages) {
  struct Case {
    std::vector<std::string> argv;
    int status;
    const char* message;
  };
  const std::string data = (dir / "data").string();
  fs::create_directories(dir / "empty");
  const Case cases[] = {
      {{MM_CLIENT_EXE, "--bogus"}, 2, "unknown option '--bogus'"},
      {{MM_CLIENT_EXE, "--package", (dir / "nowhere").string(), "--data", data}, 3, "does not exist"},
      {{MM_CLIENT_EXE, "--package", (dir / "empty").string(), "--data", data}, 3, "no readable GameConfig.txt"},
      {{MM_CLIENT_EXE, "--package", (dir / "package").string(), "--data", data, "--profile",
        (dir / "none.json").string()},
       3,
       "bad device profile"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(apptest::RunToEnd(c.argv, (dir / "client.log").string(), out), c.status) << c.message;
    EXPECT_NE(ReadText(dir / "client.log").find(c.message), std::string::npos) << ReadText(dir / "client.log");
  }
  std::string out;
  EXPECT_EQ(apptest::RunToEnd({MM_CLIENT_EXE, "--help"}, (dir / "client.log").string(), out), 0);
  EXPECT_NE(out.find("--log-level"), std::string::npos);
}

// What a fixed-clock run printed, made comparable: the ports the system picked and the test's
// temporary folder masked, and the one line that measures the machine (the speed) dropped.
// Nothing else: the server runs on the client's fixed clock (--start-time), so its time, the
// date from it and the offset of the game server's clock read the same every run.
std::string Comparable(std::string text, const std::vector<int>& ports, const fs::path& folder) {
  const std::string dir = folder.string();
  for (std::size_t at = text.find(dir); at != std::string::npos; at = text.find(dir, at)) text.replace(at, dir.size(), "DIR");
  for (int port : ports) {
    const std::string p = ":" + std::to_string(port);
    for (std::size_t at = text.find(p); at != std::string::npos; at = text.find(p, at)) text.replace(at, p.size(), ":PORT");
  }
  std::string out, line;
  std::istringstream in(text);
  while (std::getline(in, line))
    if (line.rfind("mmoclient: speed: ", 0) != 0) out += line + "\n";
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

TEST_F(EndToEndTest, TwoIdleMinutesDimThePhoneAScriptedTapWakesItAndTheSdkTipArrives) {
  // No game connection and English stored, so no input comes before the tap at 125 s (frame 3750
  // of the 1/30 s frames): after two idle minutes of the main loop the phone's 204 dims to 48,
  // and the tap gives the brightness back (-1). The phone's SDK sends a tip at frame 300 and the
  // scripts share one screenshot after the map is in. Two runs print the same lines.
  std::ofstream(dir / "taps.txt") << "@300 java GameEnter ShowNoramlTextTip sample_sdk_tip\n"
                                     "@3750 touch 0 began 40 40\n"
                                     "@3752 touch 0 ended 40 40\n";
  auto run = [&] {
    const std::string out = RunInEnglish(
        {"--start-time", "2025-01-01"},
        {"--fixed-clock", "--seconds", "130", "--seed", "4", "--input", (dir / "taps.txt").string()});
    return std::pair{Comparable(out, {port}, dir), Comparable(ReadText(dir / "client.log"), {port}, dir)};
  };
  const auto [summary, log] = run();
  EXPECT_NE(summary.find("mmoclient: idle dimming: dimmed once (brightness 204 to 48), woken once\n"), std::string::npos)
      << summary;
  EXPECT_NE(summary.find("mmoclient:   com.jx9.SDK.getScreenBrightness: 1\n"), std::string::npos) << summary;
  EXPECT_NE(summary.find("mmoclient: java object messages delivered: 1\n"), std::string::npos) << summary;
  EXPECT_NE(summary.find("mmoclient: shared pictures: share_1.png\n"), std::string::npos) << summary;
  EXPECT_NE(summary.find("mmoclient:   com.jx9.SDK.doImage2Album: 1\n"), std::string::npos) << "the album hand-off";
  EXPECT_NE(log.find("[sample] SDK tip: The phone says hello to the sample world.\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[sample] share: the screen (1920 x 1080) is saved for sharing\n"), std::string::npos) << log;
  EXPECT_TRUE(fs::exists(dir / "data" / "share_1.png"));
  const auto [again, againLog] = run();
  EXPECT_EQ(summary, again);
  EXPECT_EQ(log, againLog);
}

TEST_F(EndToEndTest, AfterTheLoginTheScriptsTalkInATeamRoomAndHearTheirMessageComeBack) {
  // The voice settings are the installation's, in the writable folder. The scripts join the team
  // room, open the microphone (asked once, granted), record one message for a second and send its
  // line as a chat frame; the server echoes it, the scripts queue it behind the sender's own
  // playback, and the queue plays out once. Two fixed-clock runs print the same lines.
  auto run = [&] {
    ClearDataInEnglish();
    std::ofstream(dir / "data" / "voice_settings.json") << R"({"appId": "3987654321", "serviceKey": "k3yOfThisTest007"})";
    server = std::make_unique<apptest::ChildProcess>(
        std::vector<std::string>{MM_SERVER_EXE, "--port", "0", "--root", dir.string(), "--game-port", "0",
                                 "--start-time", "2025-01-01"},
        (dir / "server.log").string());
    std::string httpLine, gameLine;
    EXPECT_TRUE(server->ReadLine(httpLine) && server->ReadLine(gameLine)) << ReadText(dir / "server.log");
    PointAt(std::stoi(httpLine));
    std::string out;
    EXPECT_EQ(RunClient({"--fixed-clock", "--seconds", "20"}, out), 0) << Diagnosis(out);
    StopServer();
    const std::vector<int> ports{std::stoi(httpLine), std::stoi(gameLine)};
    return std::tuple{Comparable(out, ports, dir), Comparable(ReadText(dir / "client.log"), ports, dir),
                      ReadText(dir / "server.log")};
  };
  const auto [summary, log, serverLog] = run();
  const std::string line = "sample-voice-0001&1&hello from the sample world";
  EXPECT_NE(summary.find("mmoclient: voice chat: room team-10001 joined, mic on; 1 message sent, 0 downloaded, "
                         "2 played; playAllFinish once\n"),
            std::string::npos)
      << summary << log;
  EXPECT_NE(log.find("[sample] voice: sending on channel 1: " + line + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[sample] voice: the chat echoes " + line + "\n"), std::string::npos) << log;
  std::size_t finishes = 0;
  for (std::size_t at = log.find("[sample] voice: playAllFinish"); at != std::string::npos;
       at = log.find("[sample] voice: playAllFinish", at + 1))
    ++finishes;
  EXPECT_EQ(finishes, 1u) << log;
  EXPECT_NE(serverLog.find("chat lines echoed: 1"), std::string::npos) << serverLog;
  EXPECT_NE(summary.find("mmoclient:   com.jx9.SDK.requestPermission: 1\n"), std::string::npos) << summary;
  EXPECT_NE(summary.find("mmoclient: voice: initialised\n"), std::string::npos) << summary;
  // Neither setting reaches the output.
  for (const std::string& text : {summary, log, serverLog}) {
    EXPECT_EQ(text.find("3987654321"), std::string::npos);
    EXPECT_EQ(text.find("k3yOfThisTest007"), std::string::npos);
  }
  const auto [again, againLog, againServer] = run();
  EXPECT_EQ(summary, again);
  EXPECT_EQ(log, againLog);
}

TEST_F(EndToEndTest, TheFixedClockRunsTheWholeMainJobFarFasterThanRealTime) {
  StartServer();
  std::string out;
  const auto start = std::chrono::steady_clock::now();
  int status = RunClient({"--fixed-clock", "--seconds", "30", "--input", WriteTaps()}, out);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(status, 0) << Diagnosis(out);
  EXPECT_NE(out.find("lua Main: ran\n"), std::string::npos) << Diagnosis(out);
  EXPECT_NE(out.find("start-up: complete"), std::string::npos) << Diagnosis(out);
  // The three 0.5 s start-up videos hold 45 of the 900 frames.
  EXPECT_NE(out.find("frames run: 855 (28.500 s of game time)"), std::string::npos) << Diagnosis(out);
  EXPECT_NE(out.find("clock: fixed, 0.0333333 s a frame from 2025-01-01 00:00:00 UTC; seed 1\n"), std::string::npos)
      << Diagnosis(out);
  EXPECT_NE(out.find("run ended: the bound of 30 s was reached\n"), std::string::npos) << Diagnosis(out);
  EXPECT_NE(out.find("frames per second of real time"), std::string::npos) << Diagnosis(out);
  // Far faster than the 30 s it covers, with room for a machine busy with other builds. Under
  // ThreadSanitizer every memory access of the software painter is instrumented many times over,
  // so there the other builds alone check the bound.
#if defined(__SANITIZE_THREAD__)
  (void)took;
#else
  EXPECT_LT(took, 15.0) << "30 s of the run's time took " << took << " s";
#endif
  // The scripts read the fixed clock's date, not the machine's.
  EXPECT_NE(ReadText(dir / "client.log").find("[sample] Main: the clock reads 2025-01-01 00:00:"), std::string::npos)
      << Diagnosis(out);
}

TEST_F(EndToEndTest, TheTapThatPicksTheLanguageClicksOnceForTheClipsLength) {
  // The taps before the panel is up and those on the loading screen after it hit no button; the
  // one on the English button plays "sound/click.wav" (0.1 s by its header) once; the demo role
  // says "awake" (as long) when its model is complete. On the fixed clock's 1/30 s frames each
  // voice is heard in three frames. The field's music (the longest, heard from its arrival to the
  // end), the two skill sounds the limit lets start and the fishing round's two relax voices and
  // three footsteps make ten.
  StartServer();
  std::string out;
  int status = RunClient({"--fixed-clock", "--seconds", "16", "--input", WriteTaps()}, out);
  EXPECT_EQ(status, 0) << Diagnosis(out);
  EXPECT_NE(out.find("UISetDefLanguage"), std::string::npos) << Diagnosis(out);
  EXPECT_NE(out.find("sounds: 10 played, longest 11.90 s\n"), std::string::npos) << Diagnosis(out);
}

TEST_F(EndToEndTest, FixedClockRunsRepeatExactlyAndTheSeedChangesOnlyWhatDrawsFromIt) {
  struct Printed {
    std::string summary, log, server;
  };
  auto run = [&](const std::string& seed) {
    ClearData();
    StartServer({}, {"--start-time", "2025-01-01"});
    std::string out;
    EXPECT_EQ(RunClient({"--fixed-clock", "--seconds", "16", "--seed", seed, "--input", WriteTaps()}, out), 0)
        << Diagnosis(out);
    StopServer();
    return Printed{Comparable(out, {port}, dir), Comparable(ReadText(dir / "client.log"), {port}, dir),
                   Comparable(ReadText(dir / "server.log"), {port}, dir)};
  };
  const Printed a = run("7"), b = run("7"), c = run("8");
  EXPECT_EQ(a.summary, b.summary);
  EXPECT_EQ(a.log, b.log);
  EXPECT_EQ(a.server, b.server);
  EXPECT_NE(a.log.find("[sample] Main: this run draws"), std::string::npos) << a.log;
  // The main camera's image-effect controller is the sample's only post-processing hook: the
  // chain's blits are the ones its hooks made.
  const std::string effects = SummaryLine(a.summary, "mmoclient: image effects: ");
  const std::size_t blitsAt = effects.find("blits ");
  ASSERT_NE(blitsAt, std::string::npos) << a.summary;
  const long effectBlits = std::atol(effects.c_str() + blitsAt + 6);
  EXPECT_GT(effectBlits, 0) << effects;
  EXPECT_NE(a.summary.find("mmoclient: post hooks: " + std::to_string(effectBlits) + " blits, temporaries balanced\n"),
            std::string::npos)
      << a.summary;
  // The server's clock is the run's: its UTC seconds and its zone's date are the fixed clock's.
  EXPECT_NE(a.log.find("serverUtc   17356896"), std::string::npos) << a.log;
  EXPECT_NE(a.log.find("[sample] server clock: server-local date 2025-01-01\n"), std::string::npos) << a.log;

  // Another seed: the lines that draw from it differ, and nothing else.
  std::vector<std::string> changed;
  for (const auto& [x, y] : {std::pair{a.summary, c.summary}, std::pair{a.log, c.log}}) {
    const std::vector<std::string> lx = Lines(x), ly = Lines(y);
    ASSERT_EQ(lx.size(), ly.size()) << x << "\n---\n" << y;
    for (std::size_t i = 0; i < lx.size(); ++i)
      if (lx[i] != ly[i]) changed.push_back(lx[i]);
  }
  ASSERT_EQ(changed.size(), 2u) << ::testing::PrintToString(changed);
  EXPECT_NE(changed[0].find("; seed 7"), std::string::npos) << changed[0];
  EXPECT_NE(changed[1].find("[sample] Main: this run draws"), std::string::npos) << changed[1];
}

TEST_F(EndToEndTest, FixedClockRunsRepeatTheGameServersTrafficExactly) {
  // The sample game, and a server that drops the first connection after the login: the summary
  // (connection, heartbeats and their delay, message counts, the traffic overlays) and the log
  // read the same in both runs.
  for (const char* fault : {"", "close-after-login"}) {
    SCOPED_TRACE(fault);
    auto run = [&] {
      fs::remove_all(dir / "data");
      fs::create_directories(dir / "data");
      std::ofstream(dir / "data" / "prefs.json") << R"({"Language": {"s": "En"}, "FirstSetting": {"i": 1}})";
      std::vector<std::string> extra{"--game-port", "0", "--start-time", "2025-01-01"};
      if (*fault) extra.insert(extra.end(), {"--game-fault", fault});
      StartServer({}, extra);
      std::string gameLine, out;
      EXPECT_TRUE(server->ReadLine(gameLine)) << ReadText(dir / "server.log");
      EXPECT_EQ(RunClient({"--fixed-clock", "--seconds", "12", "--overlays"}, out), 0) << Diagnosis(out);
      server->Signal(SIGTERM);
      server->Wait();
      const std::vector<int> ports{port, std::atoi(gameLine.c_str())};
      return std::pair{Comparable(out, ports, dir), Comparable(ReadText(dir / "client.log"), ports, dir)};
    };
    const auto [summary, log] = run();
    const auto [again, logAgain] = run();
    EXPECT_EQ(summary, again);
    EXPECT_EQ(log, logAgain);
    for (const char* line : {"mmoclient: connection: 127.0.0.1:PORT, ", "mmoclient: login: player 10001 on map 1001\n",
                             "mmoclient: overlay: Revc : ("})
      EXPECT_NE(summary.find(line), std::string::npos) << line << "\n" << summary;
    // The game server's clock is the run's: its offset from the device clock is a frame's worth.
    const std::size_t offset = summary.find("mmoclient: server clock offset: ");
    ASSERT_NE(offset, std::string::npos) << summary;
    EXPECT_LT(std::abs(std::atof(summary.c_str() + offset + 32)), 0.5) << summary.substr(offset, 80);
    EXPECT_NE(summary.find(*fault ? "disconnects: 1, reconnects: 1\n" : "disconnects: 0, reconnects: 0\n"),
              std::string::npos)
        << summary;
    const std::size_t beats = summary.find("mmoclient: heartbeats: ");
    ASSERT_NE(beats, std::string::npos) << summary;
    EXPECT_GE(std::atoi(summary.c_str() + summary.find(" sent, ", beats) + 7), 3) << summary;
  }
}

TEST_F(EndToEndTest, AServerThatNeverAnswersFailsAFixedClockRunAfterTheWaitNamingTheRequest) {
  // A listening socket nobody serves: the kernel takes the connection, no answer ever comes.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 8), 0);
  socklen_t len = sizeof addr;
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  const int silent = ntohs(addr.sin_port);
  PointAt(silent);
  std::string out;
  const auto start = std::chrono::steady_clock::now();
  int status = RunClient({"--fixed-clock", "--io-wait", "1", "--input", WriteTaps()}, out);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  close(listener);
  EXPECT_EQ(status, 1) << Diagnosis(out);
  const std::string request = "web request GET http://127.0.0.1:" + std::to_string(silent) + "/GameConfig.json";
  EXPECT_NE(out.find("run ended: outside work did not complete within the wait for it: " + request), std::string::npos)
      << Diagnosis(out);
  EXPECT_NE(out.find("result: failed"), std::string::npos) << Diagnosis(out);
  EXPECT_NE(ReadText(dir / "client.log").find("did not complete within 1 s of real time: " + request),
            std::string::npos)
      << Diagnosis(out);
  EXPECT_LT(took, 10.0);
}

TEST_F(EndToEndTest, BoundedRunWithoutMainFails) {
  // Two frames are far too few for the start-up: the run says so and exits non-zero. The first
  // frame starts the first logo, which holds the second step.
  std::string out;
  int status = RunClient({"--frames", "2"}, out);
  EXPECT_EQ(status, 1) << Diagnosis(out);
  EXPECT_NE(out.find("lua Main: not reached"), std::string::npos) << Diagnosis(out);
  EXPECT_NE(out.find("frames run: 1 "), std::string::npos) << Diagnosis(out);
  // Nothing failed: the summary says the bound ended the run, and what it was waiting for.
  EXPECT_NE(out.find("run ended: the bound of 2 frames was reached"), std::string::npos) << Diagnosis(out);
  EXPECT_NE(out.find("result: incomplete"), std::string::npos) << Diagnosis(out);
}

// The resource-package scenario: sample-server serves the sample packages (package 1 forced,
// package 2, package 3 needed only from load point 5) and the client updates from its list.
class ResPackagesEndToEndTest : public EndToEndTest {
 protected:
  // A server with the sample packages (and any extra options), its log in `log`.
  std::unique_ptr<apptest::ChildProcess> StartPackageServer(const std::vector<std::string>& extra, const std::string& log,
                                                            int& webPort) {
    std::vector<std::string> argv{MM_SERVER_EXE, "--port", "0", "--packages", (fs::path(MM_BINARY_DIR) / "sample-packages").string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    auto s = std::make_unique<apptest::ChildProcess>(argv, (dir / log).string());
    std::string first;
    if (!s->ReadLine(first)) return nullptr;
    webPort = std::stoi(first);
    PointAt(webPort);
    return s;
  }
  std::vector<std::string> PackageArgs(int webPort) {
    return {"--res-packages", "http://127.0.0.1:" + std::to_string(webPort) + "/compress/list.bytes", "--input", WriteTaps()};
  }
  static int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
};

TEST_F(ResPackagesEndToEndTest, AFirstRunFetchesTheNeededPackagesAndASecondFetchesNothing) {
  int webPort = 0;
  auto s = StartPackageServer({}, "server1.log", webPort);
  ASSERT_TRUE(s);
  std::vector<std::string> args = PackageArgs(webPort);
  args.insert(args.begin(), {"--fixed-clock", "--seconds", "16"});
  std::string out;
  EXPECT_EQ(RunClient(args, out), 0) << Diagnosis(out);
  EXPECT_NE(out.find("resource packages: done"), std::string::npos) << Diagnosis(out);
  EXPECT_NE(out.find("package 1: fetched, version 3"), std::string::npos) << Diagnosis(out);
  EXPECT_NE(out.find("package 2: fetched, version 2"), std::string::npos) << Diagnosis(out);
  EXPECT_NE(out.find("package 3: not needed before load point 5"), std::string::npos) << Diagnosis(out);
  EXPECT_NE(ReadText(dir / "client.log").find("packages: done"), std::string::npos);
  EXPECT_EQ(ReadText(dir / "data/config/notice.bytes"), "Welcome to the sample world: this notice came in resource package 1.\n");
  EXPECT_TRUE(fs::exists(dir / "data/ui/banner_bg.bytes"));
  s->Signal(SIGTERM);
  s->Wait();
  const std::string log1 = ReadText(dir / "server1.log");
  EXPECT_EQ(Count(log1, "GET /compress/package1.bytes -> 200"), 1) << log1;
  EXPECT_EQ(Count(log1, "GET /compress/package2.bytes -> 200"), 1) << log1;
  EXPECT_EQ(Count(log1, "package3"), 0) << log1;

  s = StartPackageServer({}, "server2.log", webPort);
  ASSERT_TRUE(s);
  args = PackageArgs(webPort);
  args.insert(args.begin(), {"--fixed-clock", "--seconds", "16"});
  EXPECT_EQ(RunClient(args, out), 0) << Diagnosis(out);
  EXPECT_NE(out.find("package 1: current at version 3"), std::string::npos) << Diagnosis(out);
  s->Signal(SIGTERM);
  s->Wait();
  const std::string log2 = ReadText(dir / "server2.log");
  EXPECT_NE(log2.find("GET /compress/list.bytes -> 200"), std::string::npos) << log2;
  EXPECT_EQ(Count(log2, "/compress/package"), 0) << log2;
}

TEST_F(ResPackagesEndToEndTest, ARunKilledDuringTheSecondPackageFetchesOnlyThatOneAgain) {
  int webPort = 0;
  auto s = StartPackageServer({"--stall", "/compress/package2.bytes"}, "server1.log", webPort);
  ASSERT_TRUE(s);
  {
    std::vector<std::string> argv{MM_CLIENT_EXE, "--package", (dir / "package").string(), "--data",
                                  (dir / "data").string(), "--seconds", "60", "--log-level", "info"};
    for (const std::string& a : PackageArgs(webPort)) argv.push_back(a);
    apptest::ChildProcess client(argv, (dir / "client.log").string());
    ASSERT_TRUE(client.started());
    // Package 1 arrives and is stored while package 2 hangs; then the client is killed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool stored = false;
    while (!stored && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      stored = ReadText(dir / "data/prefs.json").find("\"package1\"") != std::string::npos &&
               ReadText(dir / "server1.log").find("holding GET /compress/package2.bytes") != std::string::npos;
    }
    ASSERT_TRUE(stored) << ReadText(dir / "client.log") << ReadText(dir / "server1.log");
    client.Signal(SIGKILL);
    EXPECT_EQ(client.Wait(), 128 + SIGKILL);
  }
  s->Signal(SIGTERM);
  s->Wait();
  EXPECT_FALSE(fs::exists(dir / "data/ui/banner.bytes"));

  s = StartPackageServer({}, "server2.log", webPort);
  ASSERT_TRUE(s);
  std::vector<std::string> args = PackageArgs(webPort);
  args.insert(args.begin(), {"--fixed-clock", "--seconds", "16"});
  std::string out;
  EXPECT_EQ(RunClient(args, out), 0) << Diagnosis(out);
  EXPECT_NE(out.find("package 1: current at version 3"), std::string::npos) << Diagnosis(out);
  EXPECT_NE(out.find("package 2: fetched, version 2"), std::string::npos) << Diagnosis(out);
  s->Signal(SIGTERM);
  s->Wait();
  const std::string log2 = ReadText(dir / "server2.log");
  EXPECT_EQ(Count(log2, "/compress/package1.bytes"), 0) << log2;
  EXPECT_EQ(Count(log2, "GET /compress/package2.bytes -> 200"), 1) << log2;
  EXPECT_TRUE(fs::exists(dir / "data/ui/banner.bytes"));
}

TEST_F(ResPackagesEndToEndTest, TheHeadPictureIsFetchedOnceTheNoteSurvivesAndTheOverlaysDraw) {
  int webPort = 0;
  auto s = StartPackageServer({"--images", (fs::path(MM_BINARY_DIR) / "sample-images").string()}, "server1.log", webPort);
  ASSERT_TRUE(s);
  std::string out;
  EXPECT_EQ(RunClient({"--fixed-clock", "--seconds", "16", "--overlays", "--input", WriteTaps()}, out), 0) << Diagnosis(out);
  s->Signal(SIGTERM);
  s->Wait();
  const std::string log = ReadText(dir / "server1.log");
  EXPECT_EQ(Count(log, "picture request"), 1) << log;
  EXPECT_NE(out.find("head picture 64 \u00d7 64, 1 request\n"), std::string::npos) << Diagnosis(out);
  EXPECT_NE(out.find("the note reads back: Greenvale remembers"), std::string::npos) << Diagnosis(out);
  EXPECT_EQ(ReadText(dir / "data/notes/sample.txt"), "Greenvale remembers");
  EXPECT_NE(out.find("overlay: FPS : "), std::string::npos) << Diagnosis(out);
  EXPECT_NE(out.find("overlay: 25\u5e27\u767e\u5206\u6bd4\uff1a"), std::string::npos) << Diagnosis(out);
  EXPECT_NE(ReadText(dir / "client.log").find("the device clock shows 00:00, network type 2"), std::string::npos);
}

TEST_F(EndToEndTest, TheClientLogsInAndSurvivesTheGameServersFaults) {
  struct Case {
    const char* fault;
    std::vector<const char*> seen;  // in the client's output and log
    bool loggedIn;
    // Runs are on real time: a sanitized build on a busy machine runs a frame in 50-120 ms, and
    // the game clock takes at most one capped step a frame, so the runs leave it room.
    const char* seconds = "24";
  };
  const Case cases[] = {
      {"", {"mmoclient: disconnects: 0, reconnects: 0"}, true},
      {"close-after-login", {"服务器主动断开连接", "打开UINetConnect", "the connection is back",
                             "disconnects: 1, reconnects: 1"}, true},
      {"long-frame", {"protocol id 5, declared length 200000", "the connection is back"}, true},
      {"garbage-frame", {"未注册的协议ID：999", "id 999: 0 handled, 1 unregistered"}, true},
      {"refuse-reconnects", {"第 2 次尝试", "3次连接失败", "state Connectting"}, false, "36"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    std::vector<std::string> argv{MM_SERVER_EXE, "--port", "0", "--root", dir.string(), "--game-port", "0"};
    if (*c.fault) argv.insert(argv.end(), {"--game-fault", c.fault});
    server = std::make_unique<apptest::ChildProcess>(argv, (dir / "server.log").string());
    ASSERT_TRUE(server->started());
    std::string httpLine, gameLine;
    ASSERT_TRUE(server->ReadLine(httpLine) && server->ReadLine(gameLine)) << ReadText(dir / "server.log");
    PointAt(std::stoi(httpLine));
    ClearDataInEnglish();
    std::string out;
    // The start-up videos hold the first 1.5 s.
    const int status = RunClient({"--seconds", c.seconds}, out);
    server->Signal(SIGTERM);
    EXPECT_EQ(server->Wait(), 0);
    const std::string all = out + ReadText(dir / "client.log");
    EXPECT_EQ(status, 0) << Diagnosis(out);
    EXPECT_NE(out.find("mmoclient: connection: 127.0.0.1:" + gameLine), std::string::npos) << Diagnosis(out);
    EXPECT_EQ(out.find("mmoclient: login: player 10001 on map 1001") != std::string::npos, c.loggedIn) << Diagnosis(out);
    for (const char* part : c.seen) EXPECT_NE(all.find(part), std::string::npos) << part << "\n" << Diagnosis(out);
    if (c.loggedIn) {
      // "heartbeats: <sent> sent, <answered> answered"
      const std::size_t line = out.find("mmoclient: heartbeats: ");
      const std::size_t sent = out.find(" sent, ", line);
      ASSERT_TRUE(line != std::string::npos && sent != std::string::npos) << out;
      EXPECT_GE(std::atoi(out.c_str() + sent + 7), 3) << out;
    }
  }
}

TEST_F(EndToEndTest, OnceTheMapIsEnteredTheSceneManagersMainPlayerFinishesLoading) {
  server = std::make_unique<apptest::ChildProcess>(
      std::vector<std::string>{MM_SERVER_EXE, "--port", "0", "--root", dir.string(), "--game-port", "0"},
      (dir / "server.log").string());
  ASSERT_TRUE(server->started());
  std::string httpLine, gameLine;
  ASSERT_TRUE(server->ReadLine(httpLine) && server->ReadLine(gameLine)) << ReadText(dir / "server.log");
  PointAt(std::stoi(httpLine));
  std::ofstream(dir / "data" / "prefs.json") << R"({"Language": {"s": "En"}, "FirstSetting": {"i": 1}})";
  std::string out;
  const int status = RunClient({"--fixed-clock"}, out);
  server->Signal(SIGTERM);
  EXPECT_EQ(server->Wait(), 0);
  EXPECT_EQ(status, 0) << Diagnosis(out);
  EXPECT_NE(out.find("mmoclient: login: player 10001 on map 1001"), std::string::npos) << Diagnosis(out);
  // Made by the scene manager once the map is entered, loaded at its first visibility tick.
  const std::size_t line = out.find("mmoclient: main player: load state Finish, 3 parts bound, ");
  ASSERT_NE(line, std::string::npos) << Diagnosis(out);
  EXPECT_GT(std::atoi(out.c_str() + out.find(" bound, ", line) + 8), 1) << out;  // the ticks go on
  EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
}

// The sample script drives the main player's animation controller once it has loaded: run, a
// jump mixed over the run, stop, the battle change. Two fixed-clock runs walk the same rows.
TEST_F(EndToEndTest, TheMainPlayersAnimationControllerWalksTheSameRowsInEveryFixedClockRun) {
  server = std::make_unique<apptest::ChildProcess>(
      std::vector<std::string>{MM_SERVER_EXE, "--port", "0", "--root", dir.string(), "--game-port", "0"},
      (dir / "server.log").string());
  ASSERT_TRUE(server->started());
  std::string httpLine, gameLine;
  ASSERT_TRUE(server->ReadLine(httpLine) && server->ReadLine(gameLine)) << ReadText(dir / "server.log");
  PointAt(std::stoi(httpLine));
  std::vector<std::string> lines;
  for (int run = 0; run < 2; ++run) {
    ClearDataInEnglish();
    std::string out;
    const int status = RunClient({"--fixed-clock", "--seed", "7"}, out);
    EXPECT_EQ(status, 0) << Diagnosis(out);
    // Stand, run, the mixed jump, run again when it ends, stand, the battle change, stand; then
    // the fishing round's run, into the pond's quest circle, whose task action mixes its animation
    // over the run, and stand, and the battle round's last attack, a skill action's animation
    // mixed over the run.
    const std::size_t at = out.find("mmoclient: animation: main player states ");
    ASSERT_NE(at, std::string::npos) << Diagnosis(out);
    lines.push_back(out.substr(at, out.find('\n', at) - at));
    EXPECT_EQ(lines.back(), "mmoclient: animation: main player states 1 2 3 2 1 4 1 3 1 3") << Diagnosis(out);
    EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
    EXPECT_NE(ReadText(dir / "client.log").find("[sample] animation: the main player changes to battle"),
              std::string::npos);
  }
  server->Signal(SIGTERM);
  EXPECT_EQ(server->Wait(), 0);
  EXPECT_EQ(lines[0], lines[1]);
}

TEST_F(EndToEndTest, TheKeeperRelaxesAndTheBeaconsClipEventCallsTheScriptsTheSameInEveryFixedClockRun) {
  server = std::make_unique<apptest::ChildProcess>(
      std::vector<std::string>{MM_SERVER_EXE, "--port", "0", "--root", dir.string(), "--game-port", "0"},
      (dir / "server.log").string());
  ASSERT_TRUE(server->started());
  std::string httpLine, gameLine;
  ASSERT_TRUE(server->ReadLine(httpLine) && server->ReadLine(gameLine)) << ReadText(dir / "server.log");
  PointAt(std::stoi(httpLine));
  std::vector<std::string> lines;
  for (int run = 0; run < 2; ++run) {
    fs::remove_all(dir / "data");
    fs::create_directories(dir / "data");
    std::ofstream(dir / "data" / "prefs.json") << R"({"Language": {"s": "En"}, "FirstSetting": {"i": 1}})";
    std::string out;
    const int status = RunClient({"--fixed-clock", "--seed", "7"}, out);
    EXPECT_EQ(status, 0) << Diagnosis(out);
    // The keeper NPC (type 201) stands in pose 1, whose relax clip comes every 3 s.
    const std::size_t at = out.find("mmoclient: monsters: 201 relax ");
    ASSERT_NE(at, std::string::npos) << Diagnosis(out);
    lines.push_back(out.substr(at, out.find('\n', at) - at));
    long relaxes = 0;
    ASSERT_EQ(std::sscanf(lines.back().c_str(), "mmoclient: monsters: 201 relax %ld,", &relaxes), 1) << lines.back();
    EXPECT_GE(relaxes, 1) << lines.back();
    EXPECT_NE(lines.back().find(", events SampleWorld.OnBeaconPulse(1, beacon)"), std::string::npos) << lines.back();
    EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
  }
  server->Signal(SIGTERM);
  EXPECT_EQ(server->Wait(), 0);
  EXPECT_EQ(lines[0], lines[1]);
}

TEST_F(EndToEndTest, TheServersRolesEnterTheSceneAndTheBurstDrainsUnderTheBudget) {
  std::vector<std::string> argv{MM_SERVER_EXE, "--port", "0", "--root", dir.string(), "--game-port", "0",
                                "--crowd", "250"};
  server = std::make_unique<apptest::ChildProcess>(argv, (dir / "server.log").string());
  ASSERT_TRUE(server->started());
  std::string httpLine, gameLine;
  ASSERT_TRUE(server->ReadLine(httpLine) && server->ReadLine(gameLine)) << ReadText(dir / "server.log");
  PointAt(std::stoi(httpLine));
  std::ofstream(dir / "data" / "prefs.json") << R"({"Language": {"s": "En"}, "FirstSetting": {"i": 1}})";
  std::string out;
  // On real time; a sanitized build on a busy machine needs the longer run to see the burst drain.
  const int status = RunClient({"--seconds", "30"}, out);
  server->Signal(SIGTERM);
  EXPECT_EQ(server->Wait(), 0);
  EXPECT_EQ(status, 0) << Diagnosis(out);
  const std::string serverLog = ReadText(dir / "server.log");
  ASSERT_NE(serverLog.find("roles: 12 created (4 players, 6 monsters, an NPC, a teleport), 1 removed, burst 250, "
                           "125 walking"),
            std::string::npos) << Diagnosis(out);
  EXPECT_NE(out.find("mmoclient: scene: map 1001 entered by day, loading screen closed after "), std::string::npos)
      << Diagnosis(out);
  // What the server sent, as the registries hold it: the main player and three players, six
  // monsters and the burst's 250, the NPC and the teleport.
  EXPECT_NE(out.find("mmoclient: scene: roles added 4 players, 256 monsters, 1 NPCs, 1 teleports; removed 1 players; "
                     "registry 262 roles, 1 teleports"),
            std::string::npos) << Diagnosis(out);
  // 250 creates queued before the first pass drain at 10, 5, 3, 2 and 1 a frame as the queue
  // shrinks: 74 frames. This run is on real time, and a loaded machine may hand the burst over
  // across a few frames, which only draws the drain out.
  const std::string burst = "mmoclient: scene: burst of 250 roles drained in ";
  const size_t burstAt = out.find(burst);
  ASSERT_NE(burstAt, std::string::npos) << Diagnosis(out);
  const int burstFrames = std::atoi(out.c_str() + burstAt + burst.size());
  EXPECT_GE(burstFrames, 74) << Diagnosis(out);
  EXPECT_LE(burstFrames, 120) << Diagnosis(out);
  // Every second one of the burst walks over the walk map.
  EXPECT_NE(out.find("mmoclient: scene: walks: 125 roles sent walking, 125 moved on the walk map"), std::string::npos)
      << Diagnosis(out);
}

// The number after `before` in `text`, -1 when there is none.
long NumberAfter(const std::string& text, const std::string& before) {
  const std::size_t at = text.find(before);
  return at == std::string::npos ? -1 : std::stol(text.substr(at + before.size()));
}

// The run summary's head-display lines: "head texts: ..." and one line per display after it.
std::vector<std::string> HeadTextLines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("mmoclient: head texts: ") || line.starts_with("mmoclient:   head ")) lines.push_back(line);
  return lines;
}

// The line of the display of role `id` among them, empty when there is none.
std::string HeadLineOf(const std::vector<std::string>& lines, int id) {
  const std::string start = "mmoclient:   head " + std::to_string(id) + ": ";
  for (const std::string& line : lines)
    if (line.starts_with(start)) return line;
  return {};
}

// The field as the end of a run paints it: the map camera's textured ground and the main player
// under the UI camera (which clears depth only), the head displays' glyphs and quads, and the
// standing panels' labels. Two runs on the fixed clock with one seed give the same file and the
// same head-display lines: the scripted team mate, hostile player, boss bear with its HP bar, the
// pet that shows its owner's name, the keeper's quest and the main player's title and countdown.
TEST_F(EndToEndTest, TheScreenshotShowsTheFieldItsRolesAndTheStandingPanels) {
  // The follow camera's drag and pinch lift the view over the main player, whose lines then stand
  // clear of its body.
  const std::array<ShotRun, 2> runs = TwoScreenshotRuns("shot");
  std::string files[2];
  std::vector<std::string> heads[2];
  for (int run = 0; run < 2; ++run) {
    const std::string& out = runs[run].out;
    files[run] = runs[run].png;
    heads[run] = HeadTextLines(out);
    ASSERT_NE(out.find("screenshot: 1920 \u00d7 1080 PNG, " + std::to_string(files[run].size()) + " bytes, "),
              std::string::npos) << Diagnosis(out);
    const std::size_t at = out.find(" bytes, ", out.find("screenshot: 1920"));
    EXPECT_GT(std::atoi(out.c_str() + at + 8), 2) << "draws painted";
  }
  EXPECT_EQ(files[0], files[1]);
  EXPECT_EQ(heads[0], heads[1]);
  const std::vector<std::string>& lines = heads[0];
  ASSERT_FALSE(lines.empty());
  // "head texts: <n> name lines, <g> guild lines, <h> HP bars, <i> icons"
  EXPECT_GE(NumberAfter(lines[0], "head texts: "), 6) << lines[0];
  EXPECT_GE(NumberAfter(lines[0], "name lines, "), 1) << lines[0];
  EXPECT_GE(NumberAfter(lines[0], "guild lines, "), 1) << lines[0];
  EXPECT_GE(NumberAfter(lines[0], "HP bars, "), 2) << lines[0];
  EXPECT_EQ(HeadLineOf(lines, 10001),
            "mmoclient:   head 10001: \"sample-player\" style 10, title \"Pathfinder\", countdown 10 09 08 07 06 05 04 03 "
            "02 01");
  EXPECT_EQ(HeadLineOf(lines, 20002), "mmoclient:   head 20002: \"Brin\" style 11, guild \"Riverwatch\"");
  EXPECT_EQ(HeadLineOf(lines, 20003), "mmoclient:   head 20003: \"Cato\" style 12");
  EXPECT_EQ(HeadLineOf(lines, 20103), "mmoclient:   head 20103: \"Brin's pet\" style 13");
  EXPECT_EQ(HeadLineOf(lines, 20105), "mmoclient:   head 20105: \"bear\" style 13, HP 0.615 shield 0.385, icons boss");
  EXPECT_EQ(HeadLineOf(lines, 20201), "mmoclient:   head 20201: \"keeper\" style 13, icons quest");
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(files[0].data()),
                                            static_cast<int>(files[0].size()), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr) << "the screenshot is no PNG";
  ASSERT_EQ(w, 1920);
  ASSERT_EQ(h, 1080);
  // Top row first, as the file stores it.
  auto rgb = [&](int x, int yUp) {
    const unsigned char* p = px + (static_cast<std::size_t>(h - 1 - yUp) * w + x) * 3;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  const std::array<int, 3> background{49, 77, 121};
  // How many pixels of a box (x0, y0 up, x1, y1 exclusive) show exactly one colour.
  auto countIn = [&](int x0, int y0, int x1, int y1, std::array<int, 3> c) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) count += rgb(x, y) == c;
    return count;
  };
  // The follow camera looks at the main player: its body quad paints in its texture's opaque
  // colour (role/kinds/role.png), over the ground. (The sample's monsters show no model: its
  // scripts give them no model distance.)
  EXPECT_GT(countIn(0, 0, w, h, {200, 80, 60}), 1000) << "the main player's body";
  // "lb_msg" of the standing panel "VerticalMsg", centred on the screen, prints its welcome line
  // in its label style's font and colour (255, 230, 150).
  EXPECT_GT(countIn(w / 2 - 120, h / 2 - 120, w / 2 + 120, h / 2 + 120, {255, 230, 150}), 50) << "lb_msg";
  // The main player's name line paints its glyphs in its label style's white, inside the black
  // of their outline copies, above its body.
  EXPECT_GT(countIn(0, h / 3, w, h, {255, 255, 255}), 10) << "the main player's name glyphs";
  EXPECT_GT(countIn(0, h / 3, w, h, {0, 0, 0}), 20) << "the name lines' outlines";
  // A corner outside every draw keeps the background colour.
  EXPECT_EQ(rgb(0, h - 1), background);
  stbi_image_free(px);
}

// The run summary's bubble lines: "bubble <name>: ..." for each bubble and "time bubble: ...".
std::vector<std::string> BubbleLines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("mmoclient: bubble ") || line.starts_with("mmoclient: time bubble: ")) lines.push_back(line);
  return lines;
}

// The sample's speech bubbles: the keeper greets with one smiling emoticon for 3 s (its frames
// step every 0.2 s after the first 0.4 s, so 14 steps), player 20002 says two wrapped lines for
// the rest of the run, the main player's time bubble counts 4, 3, 2, 1 seconds and ends; two
// fixed-clock runs print the same bubble lines and paint the same picture, in which the framed
// bubbles stand.
TEST_F(EndToEndTest, RolesSpeakInFramedBubblesAndTheMainPlayersTimeBubbleCountsDown) {
  const std::array<ShotRun, 2> runs = TwoScreenshotRuns("bubbles");
  const std::string files[2] = {runs[0].png, runs[1].png};
  const std::vector<std::string> bubbles[2] = {BubbleLines(runs[0].out), BubbleLines(runs[1].out)};
  EXPECT_EQ(files[0], files[1]);
  EXPECT_EQ(bubbles[0], bubbles[1]);
  const std::vector<std::string>& lines = bubbles[0];
  const auto lineOf = [&lines](const std::string& start) {
    for (const std::string& line : lines)
      if (line.starts_with(start)) return line;
    return std::string();
  };
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  // The keeper's relax bubbles (no emoticon) come and go around its greeting.
  int greetings = 0;
  for (const std::string& line : lines)
    greetings += line.starts_with("mmoclient: bubble keeper: 1 lines, ") && line.ends_with(", 1 emoticons, 14 steps");
  EXPECT_EQ(greetings, 1) << all;
  const std::string mate = lineOf("mmoclient: bubble Brin: 2 lines, 2.00 \u00d7 ");
  EXPECT_NE(mate.find(", 0 emoticons, 0 steps"), std::string::npos) << all;
  EXPECT_EQ(lineOf("mmoclient: time bubble: "), "mmoclient: time bubble: 4S, 3S, 2S, 1S, ended") << all;
  // After its countdown the main player's own bubble stands over it to the end of the run: the
  // picture shows its frame's opaque fill (GUIResource/UITexture/HeadName/bubble.png).
  EXPECT_NE(lineOf("mmoclient: bubble sample-player: 1 lines, "), "") << all;
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(files[0].data()),
                                            static_cast<int>(files[0].size()), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr) << "the screenshot is no PNG";
  long fill = 0;
  for (long i = 0; i < static_cast<long>(w) * h; ++i)
    fill += px[3 * i] == 250 && px[3 * i + 1] == 248 && px[3 * i + 2] == 236;
  stbi_image_free(px);
  EXPECT_GT(fill, 2000) << "the bubble frame's fill";
}

// Walkers' positions by unique id from "<id> at (<x>, <z>)" (the client's summary) or
// "<id> (<x>, <y>)" (the server's log) after `from` in `text`.
std::map<int, std::pair<double, double>> Positions(const std::string& text, std::size_t from, const char* sep) {
  std::map<int, std::pair<double, double>> out;
  const std::string line = text.substr(from, text.find('\n', from) - from);
  const std::string pattern = std::string("%d") + sep + "(%lf, %lf)%n";
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (!std::isdigit(static_cast<unsigned char>(line[at])) || (at > 0 && std::isdigit(static_cast<unsigned char>(line[at - 1]))))
      continue;
    int id = 0, used = 0;
    double x = 0, y = 0;
    if (std::sscanf(line.c_str() + at, pattern.c_str(), &id, &x, &y, &used) == 3 && used > 0) {
      out[id] = {x, y};
      at += static_cast<std::size_t>(used);
    }
  }
  return out;
}

// The server walks two players and two monsters over loops of the field, teleports a monster
// every 20th heartbeat answer and has one player ride; the replay controllers take the moves at
// their stamps plus the replay delay, the walkers end where the server's last legs put them, on
// the walk map, and two fixed-clock runs print the same line.
TEST_F(EndToEndTest, TheServersMovesReplayOnTheFieldAndFixedClockRunsPrintThemAlike) {
  std::vector<std::string> lines;
  for (int run = 0; run < 2; ++run) {
    std::string out, serverLog;
    ASSERT_TRUE(FixedClockRunWithServer(out, serverLog));
    const std::size_t moves = out.find("mmoclient: scene: moves: ");
    ASSERT_NE(moves, std::string::npos) << Diagnosis(out);
    lines.push_back(out.substr(moves, out.find('\n', moves) - moves));
    const std::size_t sent = serverLog.find("; moves: ");
    ASSERT_NE(sent, std::string::npos) << serverLog;
    // Eight legs for each of the four walkers, a teleport (answer 20), one ride.
    EXPECT_NE(serverLog.find("moves: 32 legs sent, 1 teleports, 1 rides", sent), std::string::npos) << serverLog;
    EXPECT_NE(lines.back().find("32 applied, "), std::string::npos) << lines.back();
    EXPECT_NE(lines.back().find(" s, 1 teleports, 1 rides; "), std::string::npos) << lines.back();
    const double lag = std::atof(lines.back().c_str() + lines.back().find("largest replay lag ") + 19);
    EXPECT_LT(lag, 0.1) << lines.back();
    const auto want = Positions(serverLog, serverLog.find("last legs: ", sent), " ");
    const auto got = Positions(out, moves, " at ");
    ASSERT_EQ(want.size(), 4u) << serverLog;
    ASSERT_EQ(got.size(), 4u) << lines.back();
    for (const auto& [id, p] : want) {
      ASSERT_TRUE(got.count(id)) << id << " " << lines.back();
      EXPECT_NEAR(got.at(id).first, p.first, 0.5) << id;
      EXPECT_NEAR(got.at(id).second, p.second, 0.5) << id;
      // On the 28 x 28 walk map and outside the house.
      EXPECT_TRUE(got.at(id).first >= 0 && got.at(id).first <= 28 && got.at(id).second >= 0 && got.at(id).second <= 28);
      EXPECT_FALSE(got.at(id).first > 8 && got.at(id).first < 12 && got.at(id).second > 8 && got.at(id).second < 12);
    }
    EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
  }
  EXPECT_EQ(lines[0], lines[1]);
}

// The server's replay showcase: a player jumps, walks a belt of forced moves between two glides,
// blinks, casts a chain over three monsters and gets a burst 1.5 s late; a monster walks a quest
// route and vanishes. The showcase roles end where the server's last points put them, the late
// burst flushes once, the chain hops three times, and two fixed-clock runs print the same lines.
TEST_F(EndToEndTest, TheReplayShowcaseEndsWhereTheServerSaidAndFixedClockRunsPrintItAlike) {
  std::vector<std::string> lines;
  for (int run = 0; run < 2; ++run) {
    std::string out, serverLog;
    ASSERT_TRUE(FixedClockRunWithServer(out, serverLog, "1"));
    const std::string replay = SummaryLine(out, "mmoclient: replay: ");
    ASSERT_FALSE(replay.empty()) << Diagnosis(out);
    EXPECT_NE(replay.find(", late flushes 1, chain hops 3, largest lag 1.2"), std::string::npos) << replay;
    const std::size_t sent = serverLog.find("; replay: ");
    ASSERT_NE(sent, std::string::npos) << serverLog;
    EXPECT_NE(serverLog.find(" records sent, 1 late bursts; last points: ", sent), std::string::npos) << serverLog;
    const std::size_t roles = out.find("mmoclient: scene: replay roles: ");
    ASSERT_NE(roles, std::string::npos) << Diagnosis(out);
    const std::string rolesLine = out.substr(roles, out.find('\n', roles) - roles);
    const std::size_t points = serverLog.find("last points: ", sent);
    const std::string pointsPart = serverLog.substr(points, serverLog.find(';', points) - points);
    const auto want = Positions(pointsPart, 0, " ");
    const auto got = Positions(out, roles, " at ");
    ASSERT_EQ(want.size(), 2u) << serverLog;
    for (const auto& [id, p] : want) {
      ASSERT_TRUE(got.count(id)) << id << " " << rolesLine;
      EXPECT_NEAR(got.at(id).first, p.first, 0.5) << id << " " << rolesLine;
      EXPECT_NEAR(got.at(id).second, p.second, 0.5) << id << " " << rolesLine;
    }
    // The quest walk's monster vanished at its end.
    EXPECT_NE(rolesLine.find("20104 at (20.0, 26.0) hidden"), std::string::npos) << rolesLine;
    EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
    lines.push_back(replay + "\n" + rolesLine);
  }
  EXPECT_EQ(lines[0], lines[1]);
}

TEST_F(EndToEndTest, EveryShownRoleOfTheMapCarriesAHeadDisplayAndFixedClockRunsAgree) {
  std::string lines[2];
  for (std::string& line : lines) {
    std::vector<std::string> argv{MM_SERVER_EXE, "--port", "0", "--root", dir.string(), "--game-port", "0",
                                  "--crowd", "40", "--start-time", "2025-01-01"};
    server = std::make_unique<apptest::ChildProcess>(argv, (dir / "server.log").string());
    ASSERT_TRUE(server->started());
    std::string httpLine, gameLine;
    ASSERT_TRUE(server->ReadLine(httpLine) && server->ReadLine(gameLine)) << ReadText(dir / "server.log");
    PointAt(std::stoi(httpLine));
    ClearDataInEnglish();
    std::string out;
    const int status = RunClient({"--fixed-clock", "--seed", "7", "--seconds", "14"}, out);
    server->Signal(SIGTERM);
    EXPECT_EQ(server->Wait(), 0);
    ASSERT_EQ(status, 0) << Diagnosis(out);
    const std::string serverLog = ReadText(dir / "server.log");
    const long created = NumberAfter(serverLog, "roles: ");
    const long removed = NumberAfter(serverLog, "), ");
    const long burst = NumberAfter(serverLog, "burst ");
    ASSERT_GT(created, 0) << serverLog;
    // The server's creates and burst less its remove and the gate, whose row hides its name,
    // plus the main player and its guard pet.
    const long expected = created + burst - removed - 1 + 2;
    line = SummaryLine(out, "mmoclient: head displays: ");
    ASSERT_FALSE(line.empty()) << Diagnosis(out);
    EXPECT_EQ(NumberAfter(line, "head displays: "), expected) << line;
    // The roles within the scripts' head-name distance show their lines and the rest do not;
    // they come in range together, so the two-a-frame budget is spent and no frame does more.
    const long visible = NumberAfter(line, "registered, ");
    EXPECT_GT(visible, 1) << line;
    EXPECT_LT(visible, expected) << line;
    EXPECT_GE(NumberAfter(line, "visible, "), visible) << line;
    EXPECT_EQ(NumberAfter(line, "at most "), 2) << line;
  }
  EXPECT_EQ(lines[0], lines[1]) << "two fixed-clock runs with one seed print the same line";
}

}  // namespace

// The sample patch 1.0.0.1 -> 1.0.0.2 as the build made it: its folder copied for the server,
// and the size of its one package.
std::uintmax_t CopySamplePatches(const fs::path& to) {
  fs::copy(fs::path(MM_BINARY_DIR) / "patches", to, fs::copy_options::recursive);
  std::uintmax_t size = 0;
  for (const auto& e : fs::directory_iterator(to))
    if (e.path().filename().string().rfind("a_", 0) == 0) size += e.file_size();
  return size;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

constexpr const char* kPatchedNote = "Greenvale patched, resources 1.0.0.2: the market opens at dawn";

TEST_F(EndToEndTest, TheSamplePatchIsAppliedAndReloadedOnceAndTheNextRunRequestsNothing) {
  std::ofstream(dir / "data" / "prefs.json") << R"({"Language": {"s": "En"}, "FirstSetting": {"i": 1}})";
  const std::uintmax_t packageSize = CopySamplePatches(dir / "patches");
  ASSERT_GT(packageSize, 0u);
  StartServer(dir / "patches");
  std::string out;
  int status = RunClient({"--fixed-clock", "--seconds", "30"}, out);
  EXPECT_EQ(status, 0) << Diagnosis(out);
  EXPECT_NE(out.find("mmoclient: patch: 1.0.0.1 \u2192 1.0.0.2, 1 package, " + std::to_string(packageSize) +
                     " bytes, reloaded\n"),
            std::string::npos)
      << Diagnosis(out);
  EXPECT_NE(out.find(std::string("mmoclient: patch note: ") + kPatchedNote + "\n"), std::string::npos) << Diagnosis(out);
  EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
  EXPECT_NE(out.find("start-up: complete"), std::string::npos) << Diagnosis(out);
  const std::string log = ReadText(dir / "client.log");
  // The shipped note first, then the patched one from the scripts built again after the reload.
  const std::size_t shipped = log.find("[sample] patch note: Greenvale as shipped, resources 1.0.0.1");
  const std::size_t patched = log.find(std::string("[sample] patch note: ") + kPatchedNote);
  ASSERT_NE(shipped, std::string::npos) << Diagnosis(out);
  ASSERT_NE(patched, std::string::npos) << Diagnosis(out);
  EXPECT_LT(shipped, patched);
  EXPECT_NE(log.find("[sample] login goes on with resources at 1.0.0.2"), std::string::npos) << Diagnosis(out);
  // The scripts built again after the reload ask the server's clock; the first ones did not.
  EXPECT_NE(out.find("mmoclient: server clock: duration "), std::string::npos) << Diagnosis(out);
  EXPECT_NE(log.find("[sample] the field map is loaded"), std::string::npos) << Diagnosis(out);
  EXPECT_TRUE(fs::is_regular_file(dir / "data" / "versiondata" / "1.0.0.2" / "ulua" / "lua" / "samplepatchnote.bytes"));
  EXPECT_NE(ReadText(dir / "data" / "fileversion.txt").find("ulua/lua/samplepatchnote.bytes"), std::string::npos);
  EXPECT_EQ(Count(ReadText(dir / "server.log"), "GET /patches/a_"), 1u) << ReadText(dir / "server.log");

  // The same writable folder again: the resources are at the target, nothing is fetched, and the
  // patched note is read from its version folder.
  std::string again;
  status = RunClient({"--fixed-clock", "--seconds", "30"}, again);
  EXPECT_EQ(status, 0) << Diagnosis(again);
  EXPECT_NE(again.find("mmoclient: patch: none offered, resources at 1.0.0.2\n"), std::string::npos) << Diagnosis(again);
  EXPECT_NE(again.find(std::string("mmoclient: patch note: ") + kPatchedNote + "\n"), std::string::npos)
      << Diagnosis(again);
  EXPECT_NE(again.find("errors reported: 0\n"), std::string::npos) << Diagnosis(again);
  EXPECT_EQ(Count(ReadText(dir / "server.log"), "GET /patches/"), 1u) << ReadText(dir / "server.log");
}

TEST_F(EndToEndTest, ACutPackageDownloadResumesWithARangeRequestAndCompletes) {
  std::ofstream(dir / "data" / "prefs.json") << R"({"Language": {"s": "En"}, "FirstSetting": {"i": 1}})";
  const std::uintmax_t packageSize = CopySamplePatches(dir / "patches");
  ASSERT_GT(packageSize, 100u);
  StartServer(dir / "patches", {"--cut-after", "100"});
  std::string out;
  int status = RunClient({"--fixed-clock", "--seconds", "30"}, out);
  EXPECT_EQ(status, 0) << Diagnosis(out);
  const std::string served = ReadText(dir / "server.log");
  EXPECT_NE(served.find("cut /patches/a_"), std::string::npos) << served;
  EXPECT_NE(served.find("(Range bytes=100-) -> 206"), std::string::npos) << served;
  EXPECT_NE(out.find("mmoclient: patch: 1.0.0.1 \u2192 1.0.0.2, 1 package, " + std::to_string(packageSize) +
                     " bytes, reloaded\n"),
            std::string::npos)
      << Diagnosis(out);
  EXPECT_NE(out.find(std::string("mmoclient: patch note: ") + kPatchedNote + "\n"), std::string::npos) << Diagnosis(out);
}

TEST_F(EndToEndTest, AnOfferedPatchThatCannotBeFetchedFailsTheRun) {
  // The patch list offers the patch, but its package is not served: the run cannot reach the
  // target, and says so.
  std::ofstream(dir / "data" / "prefs.json") << R"({"Language": {"s": "En"}, "FirstSetting": {"i": 1}})";
  CopySamplePatches(dir / "patches");
  for (const auto& e : fs::directory_iterator(dir / "patches"))
    if (e.path().filename().string().rfind("a_", 0) == 0) fs::remove(e.path());
  StartServer(dir / "patches");
  std::string out;
  int status = RunClient({"--fixed-clock", "--seconds", "20"}, out);
  EXPECT_NE(status, 0) << Diagnosis(out);
  EXPECT_NE(out.find("mmoclient: patch: 1.0.0.1 \u2192 1.0.0.2, 0 packages, 0 bytes, not applied (resources at 1.0.0.1)\n"),
            std::string::npos)
      << Diagnosis(out);
  EXPECT_NE(out.find("mmoclient: result: failed\n"), std::string::npos) << Diagnosis(out);
}

// The sample mini client's two packages as the build made them, and their total size.
std::uintmax_t CopySampleMiniClient(const fs::path& to) {
  fs::copy(fs::path(MM_BINARY_DIR) / "mini", to, fs::copy_options::recursive);
  std::uintmax_t size = 0;
  for (const auto& e : fs::directory_iterator(to)) size += e.file_size();
  return size;
}

constexpr const char* kMiniText =
    "[sample] Main: mini client: the eastern district and its 3 guild masters arrived with the mini client";

TEST_F(EndToEndTest, TheMiniClientInstallsItsPackagesAndTheNextRunReadsThem) {
  std::ofstream(dir / "data" / "prefs.json") << R"({"Language": {"s": "En"}, "FirstSetting": {"i": 1}})";
  const std::uintmax_t size = CopySampleMiniClient(dir / "mini");
  fs::create_directories(dir / "nopatches");
  StartServer(dir / "nopatches", {"--mini-client", (dir / "mini").string()});
  std::string out;
  int status = RunClient({"--fixed-clock", "--seconds", "20"}, out);
  EXPECT_EQ(status, 0) << Diagnosis(out);
  EXPECT_NE(out.find("mmoclient: mini client: 2 packages, " + std::to_string(size) + " bytes, installed, restart asked\n"),
            std::string::npos)
      << Diagnosis(out);
  // The panel showed the whole download, waited through the unpack and shows the first profession.
  EXPECT_NE(out.find("mmoclient: mini client panel: \"Downloading 0.0 MB of 0.0 MB\", slider 1.00, unpack wait panel "
                     "opened and closed, showcase 8 professions, profession 1 shows q_body_1\n"),
            std::string::npos)
      << Diagnosis(out);
  EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
  EXPECT_TRUE(fs::is_regular_file(dir / "data" / "versiondata" / "1.0.0.1" / "ulua" / "lua" / "samplemini.bytes"));
  EXPECT_NE(ReadText(dir / "data" / "prefs.json").find("InitMiniClient"), std::string::npos);
  for (const auto& e : fs::directory_iterator(dir / "mini"))
    EXPECT_FALSE(fs::exists(dir / "data" / "mini" / e.path().filename())) << "the packages go once unpacked";
  EXPECT_EQ(Count(ReadText(dir / "server.log"), "GET /mini/m_"), 2u) << ReadText(dir / "server.log");

  // The next start finds the install: nothing is fetched and the scripts read what it brought.
  std::string again;
  status = RunClient({"--fixed-clock", "--seconds", "20"}, again);
  EXPECT_EQ(status, 0) << Diagnosis(again);
  EXPECT_NE(again.find("mmoclient: mini client: installed before\n"), std::string::npos) << Diagnosis(again);
  EXPECT_NE(ReadText(dir / "client.log").find(kMiniText), std::string::npos) << Diagnosis(again);
  EXPECT_NE(again.find("errors reported: 0\n"), std::string::npos) << Diagnosis(again);
  EXPECT_EQ(Count(ReadText(dir / "server.log"), "GET /mini/m_"), 2u) << ReadText(dir / "server.log");
}

TEST_F(EndToEndTest, ACutMiniClientDownloadResumesWithARangeRequest) {
  std::ofstream(dir / "data" / "prefs.json") << R"({"Language": {"s": "En"}, "FirstSetting": {"i": 1}})";
  const std::uintmax_t size = CopySampleMiniClient(dir / "mini");
  fs::create_directories(dir / "nopatches");
  StartServer(dir / "nopatches", {"--mini-client", (dir / "mini").string(), "--cut-after", "100"});
  std::string out;
  int status = RunClient({"--fixed-clock", "--seconds", "20"}, out);
  EXPECT_EQ(status, 0) << Diagnosis(out);
  const std::string served = ReadText(dir / "server.log");
  EXPECT_NE(served.find("cut /mini/m_"), std::string::npos) << served;
  EXPECT_NE(served.find("(Range bytes=100-) -> 206"), std::string::npos) << served;
  EXPECT_NE(out.find("mmoclient: mini client: 2 packages, " + std::to_string(size) + " bytes, installed, restart asked\n"),
            std::string::npos)
      << Diagnosis(out);
}

TEST_F(EndToEndTest, TheMainPlayerWalksIntoThePondsQuestCircleAndOutAndTheDaysActivitiesAreAnnounced) {
  // Both clocks start at noon, so no activity window nears midnight. The main player walks from
  // the entry point (4, 4) east to (14, 4), 1 s at 10 units a second, then 19.70 units towards the
  // pond's centre (22, 22): the circle of radius 3 begins 16.70 units on (2.67 s into the walk),
  // the centre is reached at 2.97 s and the circle left on the way back at 3.27 s; the quest pass
  // sees each at its next 0.1 s pass.
  auto run = [&] {
    const std::string out = RunInEnglish({"--game-port", "0", "--start-time", "2025-01-01T12:00:00Z"},
                                         {"--fixed-clock", "--start-time", "2025-01-01T12:00:00Z", "--seconds", "16"});
    return std::pair{SummaryLine(out, "mmoclient: quest area: "), ReadText(dir / "client.log")};
  };
  const auto [line, log] = run();
  EXPECT_EQ(line, "mmoclient: quest area: task 101 entered at 2.8 s, left at 3.4 s; fishable at pond: yes; "
                  "notices: advance 1, open 1")
      << log;
  for (const char* report : {"[sample] quest: entered task 101 condition 1\n", "[sample] quest: left task 101 condition 1\n"}) {
    const std::size_t first = log.find(report);
    EXPECT_NE(first, std::string::npos) << report << log;
    EXPECT_EQ(log.find(report, first + 1), std::string::npos) << "reported once: " << report;
  }
  const auto [again, againLog] = run();
  EXPECT_EQ(line, again);
}

TEST_F(EndToEndTest, TheQuestCircleStartsATaskActionAndTheMovieAfterTheWalkEndsOnItsCameraClip) {
  // Entering the pond's circle starts task action 1 on the main player: its animation at once and
  // its effect at 0.2 s, both within its 2 s, and no lock. When the walk is over movie 1 plays its
  // camera clip, stops at 3 s and ends once the camera is back, with the field's music as its end
  // command; the scripts hear "OnMovieEnd" with its id, 3.1 s after asking for the movie: the
  // script's load, its 3 s and the frames until the camera reports no clip.
  auto run = [&] {
    const std::string out = RunInEnglish({"--game-port", "0", "--start-time", "2025-01-01T12:00:00Z"},
                                         {"--fixed-clock", "--start-time", "2025-01-01T12:00:00Z", "--seconds", "16"});
    EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
    EXPECT_NE(out.find("mmoclient: music: sound/bgm_field.ogg state EPS_Playing"), std::string::npos) << out;
    return SummaryLine(out, "mmoclient: movie ");
  };
  const std::string first = run();
  EXPECT_EQ(first, "mmoclient: movie 1: ended at 3.1 s, OnMovieEnd 1; task action 1: 2 actions, unlocked");
  EXPECT_EQ(run(), first);
}

TEST_F(EndToEndTest, TheCutsceneDropsTheConnectionPlaysBehindTheBlackAndEntersTheMapAgain) {
  // At 46 s the scripts play the sample cutscene on map 0: the connection drops at its start, the
  // field's roles go, the 3 s cutscene plays behind the story panel's black (a subtitle, a shake, a
  // warrior), then the connection comes back (a second login), the finish callback enters the map
  // again and the player fades in once the main player and the battle panels are back.
  auto run = [&] {
    ClearDataInEnglish();
    StartServer({}, {"--game-port", "0", "--start-time", "2025-01-01T12:00:00Z"});
    std::string out;
    EXPECT_EQ(RunClient({"--fixed-clock", "--start-time", "2025-01-01T12:00:00Z", "--seed", "7", "--seconds", "56"}, out), 0)
        << Diagnosis(out);
    StopServer();
    const std::string serverLog = ReadText(dir / "server.log");
    EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
    EXPECT_NE(out.find("mmoclient: disconnects: 1, reconnects: 1\n"), std::string::npos) << out;
    EXPECT_NE(serverLog.find(": 2 connections, 2 logins"), std::string::npos) << serverLog;
    EXPECT_NE(ReadText(dir / "client.log").find("[sample] cutscene: finished"), std::string::npos);
    return SummaryLine(out, "mmoclient: cutscene: ");
  };
  const std::string first = run();
  EXPECT_EQ(first,
            "mmoclient: cutscene: states OpenPanel BeginBlackFade BeginBlack Play EndBlack EndBlackFadeIn, played 3.0 s, "
            "reconnected yes, callback yes");
  EXPECT_EQ(run(), first);
}

// The server's combat: a monster bites the main player and a player casts on a monster, each
// with its skill use, hit and shown damage, and the bite's buff hurts once more; a player boards
// the sample vehicle and jumps off. Every damage the server sent reaches "OnBattleDamage"
// exactly once and takes one pooled label, and two fixed-clock runs print the same summary.
TEST_F(EndToEndTest, EveryDamageTheServerSentReachesTheScriptsOnceAndFixedClockRunsAgree) {
  std::vector<std::string> lines, labelLines;
  for (int run = 0; run < 2; ++run) {
    std::string out, serverLog;
    ASSERT_TRUE(FixedClockRunWithServer(out, serverLog));
    const std::string clientLog = ReadText(dir / "client.log");
    const std::optional<std::string> damages = SentDamageList(serverLog);
    ASSERT_TRUE(damages.has_value()) << Diagnosis(out);
    const std::string& list = *damages;
    const std::vector<std::string> sent = SplitDamageList(list);
    ASSERT_EQ(sent.size(), 3u) << list;
    std::size_t calls = 0;
    for (std::size_t at = clientLog.find("[sample] combat: OnBattleDamage "); at != std::string::npos;
         at = clientLog.find("[sample] combat: OnBattleDamage ", at + 1))
      ++calls;
    EXPECT_EQ(calls, sent.size()) << Diagnosis(out);
    for (const std::string& damage : sent) {
      // "<attacker>><target> <value>" is reported as "OnBattleDamage <target> <attacker> <value>".
      const std::size_t arrow = damage.find('>'), space = damage.find(' ');
      const std::string call = "[sample] combat: OnBattleDamage " + damage.substr(arrow + 1, space - arrow - 1) + " " +
                               damage.substr(0, arrow) + " " + damage.substr(space + 1) + "\n";
      const std::size_t first = clientLog.find(call);
      EXPECT_NE(first, std::string::npos) << call << Diagnosis(out);
      if (first != std::string::npos) {
        EXPECT_EQ(clientLog.find(call, first + 1), std::string::npos) << call;
      }
    }
    const std::size_t at = out.find("mmoclient: combat: ");
    ASSERT_NE(at, std::string::npos) << Diagnosis(out);
    lines.push_back(out.substr(at, out.find('\n', at) - at));
    EXPECT_NE(lines.back().find("hits shown 2, damages 3 to OnBattleDamage, buffs begun 1 ended 1, riders seated 1, off 1"),
              std::string::npos) << lines.back();
    long skills = 0;
    ASSERT_EQ(std::sscanf(lines.back().c_str(), "mmoclient: combat: skills played %ld,", &skills), 1) << lines.back();
    // Each use on its caster and on its target (the bite, the bolt and the training monster's
    // ring), and the main player's attack at each skill check of the battle round that passed.
    const std::string battle = SummaryLine(out, "mmoclient: battle: "), passedText = "skill checks passed ";
    const std::size_t passedAt = battle.find(passedText);
    ASSERT_NE(passedAt, std::string::npos) << battle;
    const long casts = std::stol(battle.substr(passedAt + passedText.size()));
    EXPECT_GT(casts, 0) << battle;
    EXPECT_EQ(skills, 6 + casts) << lines.back();
    // One pooled label per damage: the main player's two hurts from the double pool.
    labelLines.push_back(SummaryLine(out, "mmoclient: damage labels: "));
    EXPECT_EQ(labelLines.back().rfind("mmoclient: damage labels: shown " + std::to_string(calls) +
                                          " (single 1, double 2), ranges entered ",
                                      0),
              0u)
        << labelLines.back();
    EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
  }
  EXPECT_EQ(lines[0], lines[1]);
  EXPECT_EQ(labelLines[0], labelLines[1]);
}

// The developer path recorder on the main player's walk: the sample scripts put it on the main
// player's object as the walk starts and end it 3 s later; "bird.txt" in the data folder holds the
// points of the walk's first seconds, the same bytes in a second fixed-clock run.
TEST_F(EndToEndTest, ThePathRecorderWritesTheWalkedPointsToTheDataFolder) {
  std::vector<std::string> files;
  for (int run = 0; run < 2; ++run) {
    std::string out, serverLog;
    ASSERT_TRUE(FixedClockRunWithServer(out, serverLog));
    files.push_back(ReadText(dir / "data" / "bird.txt"));
    const std::string& bird = files.back();
    EXPECT_EQ(bird, kWalkedPoints) << Diagnosis(out);
    const long points = std::count(bird.begin(), bird.end(), '|') + (bird.empty() ? 0 : 1);
    EXPECT_EQ(SummaryLine(out, "mmoclient: path recorder: "),
              "mmoclient: path recorder: " + std::to_string(points) + " points written")
        << Diagnosis(out);
    EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
  }
  EXPECT_EQ(files[0], files[1]);
}

// The GM command panel is compiled into developer builds only: the release client has no trace of
// it. Checked on the release client when that build is there.
TEST(ReleaseBuildTest, TheReleaseClientHasNoGMPanel) {
  const fs::path release = fs::path(MM_SOURCE_DIR) / "build" / "release" / "src" / "app" / "mmoclient";
  const fs::path test = MM_CLIENT_EXE;
  // The developer client this test runs beside carries the panel's class name.
  EXPECT_TRUE(FileHolds(test, "GMEditor"));
  if (!fs::exists(release)) GTEST_SKIP() << "no release client at " << release;
  EXPECT_FALSE(FileHolds(release, "GMEditor"));
}

// The main player's battle round: the server's hit-point changes beside its damages reach the
// roles, the nearest role is selected with its head-display position, the skill's reach is
// checked before each cast (the first target, across the house, is refused), the main player
// walks into the dungeon teleport and out, which the scene manager reports once each way, and the
// server seats it on the sample vehicle and lets it off; two fixed-clock runs print the same
// battle line.
TEST_F(EndToEndTest, TheMainPlayerWalksThroughTheDungeonTeleportAndTheServersHitPointsApply) {
  std::vector<std::string> lines;
  for (int run = 0; run < 2; ++run) {
    std::string out, serverLog;
    ASSERT_TRUE(FixedClockRunWithServer(out, serverLog));
    EXPECT_NE(serverLog.find(" buff changes, 3 hit-point changes; damages: "), std::string::npos) << serverLog;
    EXPECT_NE(serverLog.find("; vehicle: the main player boarded 1, left 1"), std::string::npos) << serverLog;
    const std::string clientLog = ReadText(dir / "client.log");
    for (const char* report : {"[sample] battle: OnRunIntoDupTeleport true 7 20301\n",
                               "[sample] battle: OnRunIntoDupTeleport false 7 20301\n"}) {
      const std::size_t first = clientLog.find(report);
      EXPECT_NE(first, std::string::npos) << report << Diagnosis(out);
      if (first != std::string::npos) {
        EXPECT_EQ(clientLog.find(report, first + 1), std::string::npos) << report;
      }
    }
    EXPECT_LT(clientLog.find("OnRunIntoDupTeleport true"), clientLog.find("OnRunIntoDupTeleport false"));
    lines.push_back(SummaryLine(out, "mmoclient: battle: "));
    EXPECT_NE(lines.back().find("hit-point changes applied 3 (main player 960, last 965), teleport entered 1 left 1 "
                                "(tab 7)"),
              std::string::npos)
        << Diagnosis(out);
    EXPECT_NE(lines.back().find(", head name at "), std::string::npos) << lines.back();
    EXPECT_NE(lines.back().find(" refused 1, "), std::string::npos) << lines.back();
    EXPECT_EQ(lines.back().find("skill checks passed 0 "), std::string::npos) << lines.back();
    EXPECT_NE(lines.back().find(", vehicle boarded 1 (seated) left 1"), std::string::npos) << lines.back();
    EXPECT_NE(clientLog.find("[sample] battle: the main player boards vehicle 20105, seated\n"), std::string::npos);
    EXPECT_LT(clientLog.find("OnRunIntoDupTeleport false"), clientLog.find("the main player boards vehicle"));
    EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
  }
  EXPECT_EQ(lines[0], lines[1]);
}

// The run's trace of the star-drawing chest (scripts/run.sh): every 150 frames from frame 300 a
// finger touches the first star, slides to the second and the third and rests 40 frames on each
// while the line runs to it.
std::string StarTrace() {
  const int P[3][2] = {{560, 540}, {800, 801}, {1039, 540}};
  std::string s;
  auto at = [&](int frame, const char* what, int x, int y) {
    s += "@" + std::to_string(frame) + " touch 11 " + what + " " + std::to_string(x) + " " + std::to_string(y) + "\n";
  };
  for (int frame = 300; frame < 1800; frame += 150) {
    int f = frame;
    at(f, "began", P[0][0], P[0][1]);
    for (int k = 1; k <= 3; ++k) at(f + k, "moved", P[0][0], P[0][1]);
    f += 3;
    for (int leg = 1; leg < 3; ++leg) {
      const int* a = P[leg - 1];
      const int* b = P[leg];
      for (int k = 1; k <= 10; ++k) at(f + k, "moved", a[0] + (b[0] - a[0]) * k / 10, a[1] + (b[1] - a[1]) * k / 10);
      f += 10;
      for (int k = 1; k <= 40; ++k) at(f + k, "moved", b[0], b[1]);
      f += 40;
    }
    at(f + 1, "ended", P[2][0], P[2][1]);
  }
  return s;
}

TEST_F(EndToEndTest, TheSampleStarChestIsTracedToItsLastStarAndClosesTheSameWayEachRun) {
  // Three seconds into the field map the scripts start row 101; the trace reaches its three
  // stars, the paper burns for 4.5 s after the last and the panel's close ends the effect.
  auto run = [&] {
    ClearDataInEnglish();
    StartServer();
    std::ofstream(dir / "taps.txt") << StarTrace();
    std::string out;
    EXPECT_EQ(RunClient({"--fixed-clock", "--seconds", "30", "--seed", "3", "--input", (dir / "taps.txt").string()}, out), 0)
        << Diagnosis(out);
    StopServer();
    EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
    const std::string log = ReadText(dir / "client.log");
    EXPECT_NE(log.find("[sample] star chest: Trace the three stars\n"), std::string::npos) << Diagnosis(out);
    return SummaryLine(out, "mmoclient: star chest: ");
  };
  const std::string first = run(), second = run();
  float at = 0;
  ASSERT_EQ(std::sscanf(first.c_str(), "mmoclient: star chest: traced 3/3, finished at %f s", &at), 1) << first;
  EXPECT_GT(at, 0);
  EXPECT_EQ(first, second);
}

// The main player's guard pet follows it about the field; player 20002 rides the two-seat mount
// and the main player takes its second seat with the jump on, is carried 40 units at once (the
// pet, left far behind, jumps to its master) and jumps off again. Two fixed-clock runs print the
// same line.
TEST_F(EndToEndTest, TheGuardPetFollowsAndJumpsOnceAndTheMainPlayerRidesTheTwoSeatMount) {
  std::vector<std::string> lines;
  for (int run = 0; run < 2; ++run) {
    std::string out, serverLog;
    ASSERT_TRUE(FixedClockRunWithServer(out, serverLog));
    const std::size_t at = out.find("mmoclient: pet: ");
    ASSERT_NE(at, std::string::npos) << Diagnosis(out);
    lines.push_back(out.substr(at, out.find('\n', at) - at));
    EXPECT_EQ(lines.back(), "mmoclient: pet: followed, jumped 1; mount: seated 1, off 1") << Diagnosis(out);
    const std::string clientLog = ReadText(dir / "client.log");
    EXPECT_NE(clientLog.find("[sample] mounts: guard pet sample-player_pet follows the main player"), std::string::npos);
    EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
  }
  EXPECT_EQ(lines[0], lines[1]);
}

// The battle panel's skill buttons, pressed by the combat input: each asks sample-server for the
// main player's skill on the selected target, whose use, hit and hit points come back; the skill
// actions play their animation, shake, sound and damage events, and every damage the server sent
// reaches "OnBattleDamage" exactly once and takes one pooled label. The two skills kill their
// target, which the client reports dead once. The training monster's ring lands where the main
// player was reported last, which the player hears it step into and out of before the ring goes.
// The bear's rotating blades, announced on every 15th heartbeat answer, hit the main player, and
// sample-server applies every hit the client reports and refuses none.
// Two fixed-clock runs print the same summary lines.
TEST_F(EndToEndTest, TheSkillButtonsPlayTheirActionsAndEveryDamageIsShownOnce) {
  std::vector<std::string> summaries;
  for (int run = 0; run < 2; ++run) {
    std::string out, serverLog, clientLog;
    ASSERT_TRUE(CombatInputRun(out, serverLog, clientLog));
    EXPECT_NE(serverLog.find(" skill uses (2 asked for)"), std::string::npos) << Diagnosis(out);
    const std::optional<std::string> damages = SentDamageList(serverLog);
    ASSERT_TRUE(damages.has_value()) << Diagnosis(out);
    const std::string& list = *damages;
    const std::vector<std::string> sent = SplitDamageList(list);
    std::size_t calls = 0;
    for (std::size_t at = clientLog.find("[sample] combat: OnBattleDamage "); at != std::string::npos;
         at = clientLog.find("[sample] combat: OnBattleDamage ", at + 1))
      ++calls;
    EXPECT_EQ(calls, sent.size()) << Diagnosis(out);
    std::size_t own = 0;
    for (const std::string& damage : sent) {
      const std::size_t arrow = damage.find('>'), space = damage.find(' ');
      if (damage.substr(0, arrow) == "10001") ++own;
      const std::string call = "[sample] combat: OnBattleDamage " + damage.substr(arrow + 1, space - arrow - 1) + " " +
                               damage.substr(0, arrow) + " " + damage.substr(space + 1) + "\n";
      const std::size_t first = clientLog.find(call);
      EXPECT_NE(first, std::string::npos) << call << Diagnosis(out);
      if (first != std::string::npos) {
        EXPECT_EQ(clientLog.find(call, first + 1), std::string::npos) << call;
      }
    }
    EXPECT_EQ(own, 2u) << list;
    const std::string labels = SummaryLine(out, "mmoclient: damage labels: ");
    EXPECT_EQ(labels.rfind("mmoclient: damage labels: shown " + std::to_string(calls) + " (", 0), 0u) << labels;
    // The buttons' target, killed by the second skill.
    const std::size_t killedAt = serverLog.find("; killed: ");
    ASSERT_NE(killedAt, std::string::npos) << serverLog;
    const std::string killed = serverLog.substr(killedAt + 10, serverLog.find_first_of(";\n", killedAt + 10) - killedAt - 10);
    EXPECT_NE(list.find("10001>" + killed + " "), std::string::npos) << "a target of the buttons: " << list;
    const auto times = [&](const std::string& line) {
      std::size_t n = 0;
      for (std::size_t at = clientLog.find(line); at != std::string::npos; at = clientLog.find(line, at + 1)) ++n;
      return n;
    };
    EXPECT_EQ(times("[sample] combat: monster " + killed + " dead\n"), 1u) << Diagnosis(out);
    EXPECT_EQ(times("[sample] combat: monster "), 1u) << Diagnosis(out);
    EXPECT_NE(labels.find(", monsters dead 1"), std::string::npos) << labels;
    EXPECT_NE(serverLog.find("; training monster: ring casts 1"), std::string::npos) << serverLog;
    for (const char* report : {"entered the range of skill 305\n", "left the range of skill 305\n",
                               "the ranges of skill 305 went\n"})
      EXPECT_EQ(times(std::string("[sample] combat: ") + report), 1u) << report << Diagnosis(out);
    const std::string actions = SummaryLine(out, "mmoclient: skill actions: ");
    long started = 0, ended = 0, shown = 0, sounds = 0, refused = 0;
    const std::size_t counts = actions.find(" by timing, ");
    ASSERT_NE(counts, std::string::npos) << Diagnosis(out);
    ASSERT_EQ(std::sscanf(actions.c_str() + counts, " by timing, events started %ld ended %ld, damage shown %ld, sounds started %ld refused %ld",
                          &started, &ended, &shown, &sounds, &refused),
              5)
        << actions;
    EXPECT_GE(started, ended);
    EXPECT_GE(shown, 4) << "the two bites' and bolts' hits and the buttons' two, each through its damage event";
    EXPECT_GE(sounds, 2) << "the buttons' use sounds: " << actions;
    // The skills' effects: the bolt's hit on its target, the strike's line, the blast's fire-ball
    // and the hit it plays where it lands. Every instance asked of the pool came back and none is
    // counted live at the end; every projectile hit; the training ring's warning was shown.
    const std::string effects = SummaryLine(out, "mmoclient: skill effects: ");
    long requested = 0, accepted = 0, returned = 0, live = -1, projectiles = 0, projectileHits = 0, warnings = 0;
    ASSERT_EQ(std::sscanf(effects.c_str(),
                          "mmoclient: skill effects: requested %ld, shown %ld, returned %ld, live at end %ld; "
                          "projectiles %ld hits %ld; warnings %ld",
                          &requested, &accepted, &returned, &live, &projectiles, &projectileHits, &warnings),
              7)
        << Diagnosis(out);
    EXPECT_GE(accepted, 4) << effects;
    EXPECT_EQ(returned, requested) << effects;
    EXPECT_EQ(live, 0) << effects;
    // The bolt's burst on another player's hit is not forced: the pool counted it live meanwhile.
    const std::string pool = SummaryLine(out, "mmoclient: item fly: ");
    const std::size_t peakAt = pool.find("peak effectCount ");
    ASSERT_NE(peakAt, std::string::npos) << pool;
    EXPECT_GE(std::stol(pool.substr(peakAt + 17)), 1) << pool;
    EXPECT_GE(projectiles, 1) << effects;
    EXPECT_EQ(projectileHits, projectiles) << effects;
    EXPECT_GE(warnings, 1) << effects;
    const std::string hitTests = SummaryLine(out, "mmoclient: hit tests: ");
    int areaSkills = 0, reported = 0, shots = 0, shotHits = 0;
    ASSERT_TRUE(ReadHitTests(hitTests, areaSkills, reported, shots, shotHits)) << Diagnosis(out);
    const std::size_t served = serverLog.find("; hit tests: ");
    ASSERT_NE(served, std::string::npos) << serverLog;
    int announced = 0, applied = 0, hitPoints = 0, refusedHits = 0;
    ASSERT_EQ(std::sscanf(serverLog.c_str() + served,
                          "; hit tests: area skills %d announced, hits applied %d (main player %d), refused %d",
                          &announced, &applied, &hitPoints, &refusedHits),
              4)
        << serverLog;
    EXPECT_GE(areaSkills, 1) << hitTests;
    EXPECT_EQ(areaSkills, announced) << hitTests;
    EXPECT_GE(reported, 1) << "the blades sweep over the main player: " << hitTests;
    EXPECT_EQ(applied, reported) << serverLog;
    EXPECT_EQ(refusedHits, 0) << serverLog;
    EXPECT_EQ(hitPoints, 1000 - 10 * applied) << serverLog;
    EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
    summaries.push_back(actions + "\n" + SummaryLine(out, "mmoclient: combat: ") + "\n" + labels + "\n" + effects +
                        "\n" + hitTests);
  }
  EXPECT_EQ(summaries[0], summaries[1]);
}

// The field's combat input after the first-launch language taps (as scripts/run.sh gives them):
// the stick held for four seconds shows the joystick once and is one move press; the field's
// double tap is two scene taps and one double click; the language taps after the field came in
// are scene taps too, each with its free-area call; "j" fires its callback once and space held
// for half a second is one long press. Two fixed-clock runs print the same line.
TEST_F(EndToEndTest, TheFieldsStickDoubleTapAndKeysReachTheInputModelAndFixedClockRunsAgree) {
  int buttons = 0;
  std::string taps;
  for (int frame = 10; frame < 450; frame += 15)
    taps += "@" + std::to_string(frame) + " touch 0 began 960 540\n@" + std::to_string(frame + 2) + " touch 0 ended 960 540\n";
  taps += ReadText(fs::path(MM_SOURCE_DIR) / "sample" / "input" / "combat.input");
  auto run = [&] {
    ClearData();
    StartServer();
    std::ofstream(dir / "taps.txt") << taps;
    std::string out;
    EXPECT_EQ(RunClient({"--fixed-clock", "--seed", "1", "--seconds", "35", "--input", (dir / "taps.txt").string()}, out), 0)
        << Diagnosis(out);
    StopServer();
    EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
    const std::string log = ReadText(dir / "client.log");
    EXPECT_NE(log.find("[sample] input: the j key's callback\n"), std::string::npos) << Diagnosis(out);
    EXPECT_NE(log.find("[sample] input: space long press begins\n"), std::string::npos) << Diagnosis(out);
    EXPECT_NE(log.find("[sample] input: space long press ends\n"), std::string::npos) << Diagnosis(out);
    // The battle panel's skill and switch buttons are pressed on the panel, not the field.
    buttons = 0;
    for (const char* press : {"[sample] combat: skill 30", "[sample] input: the switch button\n"})
      for (std::size_t at = log.find(press); at != std::string::npos; at = log.find(press, at + 1)) ++buttons;
    return SummaryLine(out, "mmoclient: input: ");
  };
  const std::string first = run(), second = run();
  int touches = 0, move = 0, sceneTaps = 0, doubles = 0, free = 0, shown = 0, keys = 0, longPresses = 0;
  ASSERT_EQ(std::sscanf(first.c_str(),
                        "mmoclient: input: touches %d, move presses %d, scene taps %d, double clicks %d, free-area calls %d, "
                        "joystick shown %d, key callbacks %d, long presses %d",
                        &touches, &move, &sceneTaps, &doubles, &free, &shown, &keys, &longPresses),
            8)
      << first;
  EXPECT_EQ(move, 1);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(doubles, 1);
  EXPECT_GE(sceneTaps, 2);
  EXPECT_EQ(free, sceneTaps);
  EXPECT_EQ(touches, sceneTaps + 1 + buttons);  // every finger but the stick's and the skill buttons' is a scene tap
  EXPECT_EQ(keys, 1);
  EXPECT_EQ(longPresses, 1);
  EXPECT_EQ(first, second);
}

// The main player's target in the sample world: the combat input taps the training monster
// south of the sample vehicle, which the scripts select by hand and report to sample-server, then presses
// the battle panel's switch button twice, which steps the target through the monsters in view.
// Two fixed-clock runs without the crowd print the same selection line.
TEST_F(EndToEndTest, ATapSelectsTheTrainingMonsterAndTheSwitchButtonStepsThroughTheMonstersInView) {
  std::vector<std::string> lines;
  for (int run = 0; run < 2; ++run) {
    std::string out, serverLog, clientLog;
    ASSERT_TRUE(CombatInputRun(out, serverLog, clientLog));
    const std::size_t at = serverLog.find("; selection: ");
    ASSERT_NE(at, std::string::npos) << Diagnosis(out);
    const std::string selection = serverLog.substr(at, serverLog.find_first_of(";\n", at + 2) - at);
    EXPECT_NE(selection.find("20106"), std::string::npos) << "the training monster: " << selection;
    EXPECT_NE(clientLog.find("[sample] selection: taps on roles 1, "), std::string::npos) << Diagnosis(out);
    lines.push_back(SummaryLine(out, "mmoclient: selection: "));
    ASSERT_FALSE(lines.back().empty()) << Diagnosis(out);
    int tapped = 0, selected = 0, cycles = 0;
    unsigned last = 0;
    ASSERT_EQ(std::sscanf(lines.back().c_str(), "mmoclient: selection: taps on roles %d, targets selected %d, last %u, cycles %d",
                          &tapped, &selected, &last, &cycles),
              4)
        << lines.back();
    EXPECT_EQ(tapped, 1);
    EXPECT_EQ(cycles, 2);
    EXPECT_GE(selected, 3) << "the tap's and at least the switch presses' targets";
    EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
  }
  EXPECT_EQ(lines[0], lines[1]);
}

// The head-up pop-ups of the sample world: the toasts after the login (the fourth of the same loot
// toast refused), the combat-power pop-up rolling from 1000 to 1500 and hidden once, and an arrow
// at the screen's edge for a monster of the field off screen; two fixed-clock runs print the same
// lines and paint the same picture, in which the toasts and the arrow stand.
TEST_F(EndToEndTest, ToastsFloatThePopupRollsToItsNewValueAndHidesOnceAndAnArrowPointsOffScreen) {
  std::vector<std::string> lines[2];
  std::string files[2];
  for (int run = 0; run < 2; ++run) {
    ClearDataInEnglish();
    StartServer({}, {"--game-port", "0", "--start-time", "2025-01-01"});
    std::string gameLine, out;
    ASSERT_TRUE(server->ReadLine(gameLine)) << ReadText(dir / "server.log");
    const fs::path shot = dir / ("toasts" + std::to_string(run) + ".png");
    ASSERT_EQ(RunClient({"--fixed-clock", "--seed", "7", "--seconds", "28", "--screenshot", shot.string()}, out), 0)
        << Diagnosis(out);
    StopServer();
    files[run] = ReadText(shot);
    for (const char* start : {"mmoclient: toasts: ", "mmoclient: pop-up: ", "mmoclient: arrows: "}) {
      lines[run].push_back(SummaryLine(out, start));
      ASSERT_FALSE(lines[run].back().empty()) << start << Diagnosis(out);
    }
    EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
    const std::string clientLog = ReadText(dir / "client.log");
    std::size_t hides = 0;
    for (std::size_t at = clientLog.find("[sample] pop-up: hidden at "); at != std::string::npos;
         at = clientLog.find("[sample] pop-up: hidden at ", at + 1))
      ++hides;
    EXPECT_EQ(hides, 1u) << clientLog;
    EXPECT_NE(clientLog.find("[sample] pop-up: hidden at 1500"), std::string::npos) << clientLog;
  }
  EXPECT_EQ(lines[0], lines[1]) << "two fixed-clock runs with one seed print the same lines";
  EXPECT_EQ(files[0], files[1]);
  const std::vector<std::string>& l = lines[0];
  EXPECT_TRUE(l[0].ends_with(", refused 1")) << l[0];
  EXPECT_GE(NumberAfter(l[0], "toasts: shown "), 3) << l[0];
  EXPECT_TRUE(l[1].starts_with("mmoclient: pop-up: 1000 \u2192 1500 in ")) << l[1];
  EXPECT_NE(l[1].find(" frames, hidden at 1.8"), std::string::npos) << l[1];
  ASSERT_TRUE(l[2].starts_with("mmoclient: arrows: sector")) << l[2];
  EXPECT_TRUE(l[2].ends_with(" shown")) << l[2];
  const long sector = NumberAfter(l[2], l[2].starts_with("mmoclient: arrows: sectors ") ? "sectors " : "sector ");
  EXPECT_NE(sector, 3) << "sector 3 never shows";

  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(files[0].data()),
                                            static_cast<int>(files[0].size()), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr) << "the screenshot is no PNG";
  // The toasts stand below the screen's centre in their label style's light blue (190, 235, 255).
  int toastPixels = 0;
  for (int y = h / 2 + 60; y < h / 2 + 300; ++y)  // rows counted from the top
    for (int x = w / 2 - 300; x < w / 2 + 300; ++x) {
      const unsigned char* p = px + (static_cast<std::size_t>(y) * w + x) * 3;
      toastPixels += p[0] == 190 && p[1] == 235 && p[2] == 255;
    }
  // The arrow of the first sector shown at the end paints its red picture (200, 0, 0) where the
  // template places it, inside the screen's edge.
  const int places[8][2] = {{-880, 460}, {-880, 0}, {-880, -460}, {0, 480}, {0, -480}, {880, 460}, {880, 0}, {880, -460}};
  ASSERT_TRUE(sector >= 0 && sector < 8) << l[2];
  int arrowPixels = 0;
  const int cx = w / 2 + places[sector][0], cy = h / 2 - places[sector][1];
  for (int y = cy - 28; y < cy + 28; ++y)
    for (int x = cx - 28; x < cx + 28; ++x) {
      const unsigned char* p = px + (static_cast<std::size_t>(y) * w + x) * 3;
      arrowPixels += p[0] == 200 && p[1] == 0 && p[2] == 0;
    }
  stbi_image_free(px);
  EXPECT_GT(toastPixels, 100) << "the toasts";
  EXPECT_GT(arrowPixels, 1000) << "the arrow of sector " << sector;
}

// The main player's fishing round: relax voices (the one asked for within 7 s refused), the
// sample's ring and rectangle skills as ranges and warnings, the fishing states with the rod
// gone after the cancel, its guard pet, the footsteps of a second's run, one screenshot and one
// treasure picture of the pond, both in the data folder and both decodable. The screenshot is
// named by the virtual clock: two fixed-clock runs print the same lines.
TEST_F(EndToEndTest, TheMainPlayerFishesRunsAndSavesAScreenshotAndATreasurePicture) {
  std::vector<std::string> lines;
  for (int run = 0; run < 2; ++run) {
    std::string out, serverLog;
    ASSERT_TRUE(FixedClockRunWithServer(out, serverLog));
    std::string line = SummaryLine(out, "mmoclient: fishing: ");
    ASSERT_FALSE(line.empty()) << Diagnosis(out);
    EXPECT_NE(line.find("fishing: states 1 3 2 0, rod gone; guard pet following; files ScreenShot_"),
              std::string::npos)
        << line;
    EXPECT_NE(line.find(".png, TreasureTex/sample_treasure.jpg"), std::string::npos) << line;
    const std::string shot = line.substr(line.find("ScreenShot_"), line.find(".png") + 4 - line.find("ScreenShot_"));
    for (const fs::path& picture : {dir / "data" / shot, dir / "data" / "TreasureTex" / "sample_treasure.jpg"}) {
      const std::string bytes = ReadText(picture);
      int w = 0, h = 0, n = 0;
      unsigned char* px = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                static_cast<int>(bytes.size()), &w, &h, &n, 3);
      ASSERT_NE(px, nullptr) << picture;
      EXPECT_EQ(w, picture.extension() == ".jpg" ? 480 : 1920) << picture;
      stbi_image_free(px);
    }
    const std::string voices = SummaryLine(out, "mmoclient: role voices: ");
    EXPECT_EQ(voices, "mmoclient: role voices: relax 2, footsteps 4");
    const std::string shapes = SummaryLine(out, "mmoclient: skill ranges: ");
    // The fishing round's two ranges and the training monster's ring.
    EXPECT_NE(shapes.find("skill ranges: 3 added; warnings: "), std::string::npos) << shapes;
    EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
    lines.push_back(line + "\n" + voices + "\n" + shapes);
  }
  EXPECT_EQ(lines[0], lines[1]);
}

// The field's combat input walks the main player with the stick into the house's wall and onto
// the server's belt by the entry, which carries it, and the j key makes it jump there; every move
// report reaches sample-server, whose last reported position is where the client stands. Two
// fixed-clock runs print the same motion line.
TEST_F(EndToEndTest, TheMainPlayersMoveReportsReachTheServerWhichEndsWhereTheClientStands) {
  std::string taps;
  for (int frame = 10; frame < 450; frame += 15)
    taps += "@" + std::to_string(frame) + " touch 0 began 960 540\n@" + std::to_string(frame + 2) + " touch 0 ended 960 540\n";
  taps += ReadText(fs::path(MM_SOURCE_DIR) / "sample" / "input" / "combat.input");
  auto run = [&](std::string& serverLog) {
    ClearDataInEnglish();
    StartServer({}, {"--game-port", "0", "--start-time", "2025-01-01"});
    std::string gameLine;
    EXPECT_TRUE(server->ReadLine(gameLine)) << ReadText(dir / "server.log");
    std::ofstream(dir / "taps.txt") << taps;
    std::string out;
    EXPECT_EQ(RunClient({"--fixed-clock", "--seed", "1", "--seconds", "34", "--input", (dir / "taps.txt").string()}, out), 0)
        << Diagnosis(out);
    StopServer();
    serverLog = ReadText(dir / "server.log");
    EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
    EXPECT_NE(ReadText(dir / "client.log").find("[sample] motion: the server's move force 8201 of row 1"),
              std::string::npos)
        << Diagnosis(out);
    return SummaryLine(out, "mmoclient: main player motion: ");
  };
  std::string serverLog;
  const std::string line = run(serverLog);
  double moved = 0;
  int walk = 0, fly = 0, fall = 0, landed = 0, force = 0, jumps = 0, stops = 0;
  float x = 0, y = 0, z = 0;
  ASSERT_EQ(std::sscanf(line.c_str(),
                        "mmoclient: main player motion: moved %lf, reports walk %d fly %d fall %d landed %d force %d, "
                        "jumps %d, stops %d; last reported at (%f, %f, %f)",
                        &moved, &walk, &fly, &fall, &landed, &force, &jumps, &stops, &x, &y, &z),
            11)
      << line;
  EXPECT_GT(moved, 5);
  EXPECT_GT(walk, 0);
  EXPECT_GT(force, 0) << "the belt by the entry pushes the player";
  EXPECT_EQ(jumps, 1);
  EXPECT_GE(landed, 1);
  EXPECT_GE(stops, 1);
  const std::size_t at = serverLog.find("; main player: ");
  ASSERT_NE(at, std::string::npos) << serverLog;
  int moveReports = 0, forceReports = 0;
  float sx = 0, sy = 0, sz = 0;
  ASSERT_EQ(std::sscanf(serverLog.c_str() + at, "; main player: %d move reports, %d force reports, last at (%f, %f, %f)",
                        &moveReports, &forceReports, &sx, &sy, &sz),
            5)
      << serverLog;
  EXPECT_GE(moveReports, walk + fly + fall + landed);  // the jump apex and the land-mount states besides
  EXPECT_EQ(forceReports, force);
  EXPECT_NEAR(sx, x, 0.01f);
  EXPECT_NEAR(sy, y, 0.01f);
  EXPECT_NEAR(sz, z, 0.01f);
  std::string again;
  EXPECT_EQ(run(again), line) << "two fixed-clock runs with one seed print the same line";
}

// At 32 s the sample scripts ask for a path to the meadow, map 1002, which the field joins through
// its exit at (4, 12): the route's first leg is announced to the scripts, walked on the ground
// steps of the game server's clock and ends at the exit, where the main player waits for the
// change of map. Two fixed-clock runs print the same auto-move line.
TEST_F(EndToEndTest, TheAutoMoveWalksTheFirstLegOfARouteToTheMeadowToItsExit) {
  auto run = [&](std::string& log) {
    const std::string out =
        RunInEnglish({"--game-port", "0", "--start-time", "2025-01-01"}, {"--fixed-clock", "--seed", "5", "--seconds", "44"});
    log = ReadText(dir / "client.log");
    const std::string line = SummaryLine(out, "mmoclient: auto-move: ");
    EXPECT_FALSE(line.empty()) << Diagnosis(out);
    return line;
  };
  std::string log;
  const std::string line = run(log);
  ASSERT_FALSE(line.empty());
  EXPECT_NE(log.find("[sample] auto-move: asking for a path to (12, 12) on map 1002"), std::string::npos) << log;
  const std::size_t announced = log.find("[sample] auto-move: path of ");
  ASSERT_NE(announced, std::string::npos) << log;
  EXPECT_NE(log.find("points to (4.0, 12.0)", announced), std::string::npos) << "the first leg ends at the exit";
  EXPECT_EQ(log.find("[sample] auto-move: path end"), std::string::npos) << "the route waits at the exit";
  int legs = 0, points = 0;
  char arrived[8] = {};
  ASSERT_EQ(std::sscanf(line.c_str(), "mmoclient: auto-move: legs %d, points %d, arrived %7s", &legs, &points, arrived), 3)
      << line;
  EXPECT_EQ(legs, 1);
  EXPECT_GE(points, 2) << log;
  EXPECT_STREQ(arrived, "true") << log;
  std::string again;
  EXPECT_EQ(run(again), line) << "two fixed-clock runs with one seed print the same line";
}

// The field's dressing: sample-server opens door 5 as the map is entered, the scripts set up the
// map's scene-change row (the lantern preload and the lever's gear, made ready), and the main
// player walks from the meadow into the riverbank, which the area map reports once as a change
// from area 1 to area 2 (the ends of the camera's clips check the area again: 1 -> 1); far
// particle systems of the field are switched off. Two fixed-clock runs print the same area line.
TEST_F(EndToEndTest, TheMainPlayerCrossesIntoTheRiverbankAndTheFieldsDoorAndGearFollowTheServer) {
  std::vector<std::string> lines;
  for (int run = 0; run < 2; ++run) {
    std::string out, serverLog;
    ASSERT_TRUE(FixedClockRunWithServer(out, serverLog));
    EXPECT_NE(serverLog.find("; doors opened: 1"), std::string::npos) << serverLog;
    const std::string clientLog = ReadText(dir / "client.log");
    for (const char* said : {"[sample] dressing: gear 6 ready, lantern placed\n", "[sample] dressing: door 5 open\n",
                             "[sample] dressing: AreaChange 1 -> 1 at ", "[sample] dressing: AreaChange 1 -> 2 at ",
                             "[sample] dressing: the main player stands on the riverbank\n"})
      EXPECT_NE(clientLog.find(said), std::string::npos) << said << Diagnosis(out);
    lines.push_back(SummaryLine(out, "mmoclient: area map: "));
    const std::string& line = lines.back();
    ASSERT_FALSE(line.empty()) << Diagnosis(out);
    const std::size_t crossing = line.find("1 -> 2");
    ASSERT_NE(crossing, std::string::npos) << line;
    EXPECT_EQ(line.find("1 -> 2", crossing + 1), std::string::npos) << Diagnosis(out);  // one crossing
    EXPECT_EQ(line.find("mmoclient: area map: changes 1 -> 1, "), 0u) << line;
    EXPECT_NE(line.find("; doors changed 1, gears changed 1; "), std::string::npos) << line;
    EXPECT_EQ(line.find("particle systems stopped 0"), std::string::npos) << line;
    EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
  }
  EXPECT_EQ(lines[0], lines[1]);
}

// After the fights sample-server seats the main player as the driver of the sample vehicle on its
// free-operation row and a second player on a second vehicle. The combat input's stick drives
// forward, turns, lets go and reverses: the speed reports reach the server no closer than 0.3 s
// of server time, through every speed state, at the vehicle's full speed, and the heading the
// server decodes from the last one is the client's. The second vehicle replays the points of its
// square and ends where the square began. The battle panel's gun fires the seat's bullet gun three
// times while driving, its stages and hits reported to the server, and the other vehicle's shots
// replay from the stages the server sends. Two fixed-clock runs print the same vehicle and
// hit-test lines.
TEST_F(EndToEndTest, TheMainPlayerDrivesTheSampleVehicleAndTheSecondVehicleReplaysItsSquare) {
  std::vector<std::string> lines;
  for (int run = 0; run < 2; ++run) {
    std::string out, serverLog, clientLog;
    ASSERT_TRUE(CombatInputRun(out, serverLog, clientLog, 47));
    const std::size_t at = serverLog.find("; driving: ");
    ASSERT_NE(at, std::string::npos) << Diagnosis(out);
    int boarded = 0, left = 0, points = 0, reports = 0, state = 0;
    double gap = 0, top = 0, heading = 0;
    char seen[32] = {};
    ASSERT_EQ(std::sscanf(serverLog.c_str() + at,
                          "; driving: the main player boarded %d, left %d; other vehicle: %d points sent; speed reports "
                          "%d, least stamp gap %lf s, top speed %lf, last state %d, heading %lf, states seen %31[0-9 ]",
                          &boarded, &left, &points, &reports, &gap, &top, &state, &heading, seen),
              9)
        << serverLog;
    EXPECT_EQ(boarded, 1);
    EXPECT_EQ(left, 1);
    EXPECT_GT(gap, 0.3) << "reports come no closer than 0.3 s of server time";
    EXPECT_LT(gap, 0.4);
    EXPECT_NEAR(top, 3, 1e-3) << "the vehicle's own speed, reached by the 3 s forward";
    EXPECT_STREQ(seen, "1 2 3 4 5") << "speeding up, braking, at full speed, reversing at the limit and stopping";
    const std::string line = SummaryLine(out, "mmoclient: vehicle: ");
    double driven = 0, clientTop = 0;
    int clientReports = 0, replayed = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "mmoclient: vehicle: driven %lf s, top speed %lf, speed reports %d, replayed points %d",
                          &driven, &clientTop, &clientReports, &replayed),
              4)
        << Diagnosis(out);
    EXPECT_EQ(clientReports, reports) << "every report reached the server";
    EXPECT_GT(reports, 20);
    EXPECT_EQ(replayed, points);
    EXPECT_NEAR(clientTop, top, 0.05);
    EXPECT_GT(driven, 8);
    const std::string said = "[sample] vehicle: the last speed report's heading ";
    const std::size_t headingAt = clientLog.find(said);
    ASSERT_NE(headingAt, std::string::npos) << Diagnosis(out);
    const double clientHeading = std::atof(clientLog.c_str() + headingAt + said.size());
    EXPECT_NEAR(heading, clientHeading, 0.1);
    EXPECT_GT(std::fabs(clientHeading - 180), 30) << "the diagonal turned the vehicle from its start heading";
    for (const char* end : {"[sample] vehicle: 20005 at (22.0, 20.0)\n", "[sample] vehicle: 20107 at (22.0, 20.0)\n"})
      EXPECT_NE(clientLog.find(end), std::string::npos) << end << Diagnosis(out);
    // The seat's gun, pressed three times while driving: every stage and hit reaches the server;
    // the stages shown are the gun's own and the other vehicle's, which the server sent.
    const std::string hitTests = SummaryLine(out, "mmoclient: hit tests: ");
    int areaSkills = 0, areaHits = 0, shots = 0, shotHits = 0;
    ASSERT_TRUE(ReadHitTests(hitTests, areaSkills, areaHits, shots, shotHits)) << Diagnosis(out);
    const std::size_t served = serverLog.find(", weapon hits ");
    ASSERT_NE(served, std::string::npos) << serverLog;
    int weaponHits = 0, stages = 0, otherStages = 0;
    ASSERT_EQ(std::sscanf(serverLog.c_str() + served, ", weapon hits %d, stages %d, other vehicle's stages sent %d",
                          &weaponHits, &stages, &otherStages),
              3)
        << serverLog;
    EXPECT_EQ(shots, 3) << hitTests;
    EXPECT_EQ(weaponHits, shotHits) << serverLog;
    EXPECT_GE(stages, 2 * shots) << "each shot's Begin and Bullet stages at least: " << serverLog;
    EXPECT_EQ(otherStages, 6) << serverLog;
    std::size_t otherSeen = 0;
    for (std::size_t k = clientLog.find("[sample] hit tests: the other vehicle's stage "); k != std::string::npos;
         k = clientLog.find("[sample] hit tests: the other vehicle's stage ", k + 1))
      ++otherSeen;
    EXPECT_EQ(otherSeen, static_cast<std::size_t>(otherStages)) << Diagnosis(out);
    const std::string weaponStages = SummaryLine(out, "mmoclient: weapon stages: ");
    long shown = 0, bullets = 0;
    ASSERT_EQ(std::sscanf(weaponStages.c_str(), "mmoclient: weapon stages: shown %ld, bullet effects %ld", &shown, &bullets), 2)
        << Diagnosis(out);
    EXPECT_EQ(shown, stages + otherStages) << weaponStages;
    EXPECT_EQ(bullets, shots + 2) << "one a shot, the other vehicle's two among them: " << weaponStages;
    EXPECT_NE(out.find("errors reported: 0\n"), std::string::npos) << Diagnosis(out);
    lines.push_back(line + "\n" + hitTests + "\n" + weaponStages);
  }
  EXPECT_EQ(lines[0], lines[1]);
}
