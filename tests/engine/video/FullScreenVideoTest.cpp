/*
 * Checks that a full-screen video holds the game for the length of the clip and then lets it go
 * on. PlayFullScreen only makes a request; the next step of the player takes it up and sends the
 * pause call, and the steps after it move the clock without updating the game until the video
 * ends. The Watcher's log of pauses and updates shows this, and counting steps up to the next
 * Update measures the length. Lengths come from the profile or from the header of an MP4 file,
 * which the tests build byte by byte.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Reflect.h"
#include "engine/input/InputFeed.h"
#include "engine/sys/Threads.h"
#include "engine/video/Video.h"
#include "engine/video/VideoClip.h"
#include "engine/video/VideoTypes.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 30;

using Bytes = std::vector<uint8_t>;
// Appends the low n bytes of v, highest first, as MP4 stores its numbers: Be(b, 1000, 4) appends
// 00 00 03 E8.
void Be(Bytes& b, uint64_t v, int n) {
  for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Copies exactly four characters, without the literal's closing zero.
void Tag(Bytes& b, const char* t) { b.insert(b.end(), t, t + 4); }

// An MP4 file of a file-type box, a free box and a movie box whose header gives the length.
Bytes Mp4(uint32_t timescale, uint32_t duration) {
  Bytes b;
  // A box starts with its own size, which includes the 8 bytes of size and type: 8 + 4 for the
  // brand + 4 for the version = 16.
  Be(b, 16, 4), Tag(b, "ftyp"), Tag(b, "isom"), Be(b, 0, 4);
  Be(b, 24, 4), Tag(b, "free"), b.resize(b.size() + 16);
  // Sizes nest: the movie box holds its own 8 bytes and the whole header box of 8 + 100, so 116.
  Be(b, 8 + 8 + 100, 4), Tag(b, "moov");
  Be(b, 8 + 100, 4), Tag(b, "mvhd");
  Be(b, 0, 4), Be(b, 0, 4), Be(b, 0, 4);  // version and flags, creation and change times
  Be(b, timescale, 4), Be(b, duration, 4);
  // Five fields of 4 bytes are written by now; the remaining 80 bytes of the header's body stay
  // zero.
  b.resize(b.size() + 100 - 20);
  return b;
}

// Notes the pause calls and the frames that stepped.
class Watcher : public Behaviour {
  MM_OBJECT(Watcher, Behaviour)
 public:
  std::vector<std::string> seen;
  void Update() override { seen.push_back("Update"); }
  void OnApplicationPause(bool paused) override { seen.push_back(paused ? "Pause" : "Resume"); }
};

class FullScreenVideoTest : public ::testing::Test {
 protected:
  // Static because it runs in a member initializer, before SetUp and before the engine exists.
  static EngineConfig Config(const std::filesystem::path& streaming) {
    EngineConfig c;
    c.profile.streamingAssetsPath = streaming.string();
    // The length stated here is enough to play this clip; no such file is written by the tests.
    c.profile.videoLengths = {{"videos/Logo1.mp4", 3.0}};
    return c;
  }
  void SetUp() override {
    RegisterVideoTypes();
    std::filesystem::create_directories(streaming / "videos");
    engine.logMessageReceived += [this](const std::string& m, const std::string&, LogType t) {
      if (t == LogType::Error) errors.push_back(m);
    };
    watcher = GameObject::Create("Watcher")->AddComponent<Watcher>();
    // One step gets the watcher's first frame out of the way, so every test starts from an empty
    // log.
    player.Step(kFrame);
    watcher->seen.clear();
  }
  // The parent is the directory made for this test, so nothing of it stays behind.
  void TearDown() override { std::filesystem::remove_all(streaming.parent_path()); }
  void WriteVideo(const char* name, const Bytes& bytes) {
    // The temporary stream is closed at the end of the statement, so the file is complete when the
    // method returns.
    std::ofstream(streaming / "videos" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Steps frames until one steps the game (an Update) or `limit` steps went by; the steps taken.
  int StepsUntilAFrameRuns(int limit) {
    // The count includes the step that ran the game: 1 means that the very next step did.
    for (int n = 1; n <= limit; ++n) {
      std::size_t updates = Updates();
      player.Step(kFrame);
      if (Updates() > updates) return n;
    }
    // No valid count, so a video that outlasts the limit fails the caller's comparison.
    return -1;
  }
  std::size_t Updates() const { return std::count(watcher->seen.begin(), watcher->seen.end(), "Update"); }

  // Declared ahead of engine, whose initializer reads it. The test's name in the path keeps tests
  // from sharing a directory.
  std::filesystem::path streaming = std::filesystem::temp_directory_path() /
                                    ("mm_video_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name()) /
                                    "streaming";
  Engine engine{Config(streaming)};
  Player player{engine};
  Watcher* watcher = nullptr;
  std::vector<std::string> errors;
};

TEST_F(FullScreenVideoTest, ThePlayerPausesAtTheNextBoundaryForTheClipsLength) {
  Video::PlayFullScreen("videos/Logo1.mp4", Color(0, 0, 0, 1), FullScreenMovieControlMode::Hidden,
                        FullScreenMovieScalingMode::AspectFill);
  EXPECT_TRUE(watcher->seen.empty()) << "nothing happens before the frame boundary";
  const double start = engine.time.realtimeSinceStartup;
  const int frameBefore = engine.time.frameCount;
  player.Step(kFrame);
  EXPECT_EQ(watcher->seen, std::vector<std::string>{"Pause"});
  EXPECT_TRUE(engine.app.paused);

  int steps = StepsUntilAFrameRuns(200);
  // 3 s of real time at 30 steps a second: the boundary after the 90th paused step resumes.
  EXPECT_EQ(steps, 90);
  EXPECT_EQ(engine.time.frameCount, frameBefore + 1) << "no frame stepped during the video";
  // The clock was read before the pausing step, so that step counts too: 1 + 90 steps of 1/30 s.
  EXPECT_NEAR(engine.time.realtimeSinceStartup - start, 3.0 + kFrame, 1e-6);
  EXPECT_EQ(watcher->seen, (std::vector<std::string>{"Pause", "Resume", "Update"}));
  EXPECT_TRUE(errors.empty());
}

TEST_F(FullScreenVideoTest, ATouchSkipsOnlyACancellableVideo) {
  struct Case {
    FullScreenMovieControlMode mode;
    int steps;  // steps from the pause to the one that steps the game again
  };
  // The touch comes after 30 steps (1 s); the video lasts 90 (3 s).
  const Case cases[] = {{FullScreenMovieControlMode::CancelOnInput, 31},
                        {FullScreenMovieControlMode::Hidden, 91},
                        {FullScreenMovieControlMode::Full, 91}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    watcher->seen.clear();
    Video::PlayFullScreen("videos/Logo1.mp4", Color(0, 0, 0, 1), c.mode, FullScreenMovieScalingMode::AspectFill);
    player.Step(kFrame);  // paused
    // With the pausing step this makes 30, the number added to the count below. A cancelling touch
    // lets step 31 run the game; otherwise it is step 91, after the full 90.
    for (int i = 0; i < 29; ++i) player.Step(kFrame);
    engine.inputFeed().Touch(0, TouchPhase::Began, 100, 100);
    engine.inputFeed().Touch(0, TouchPhase::Ended, 100, 100);
    EXPECT_EQ(30 + StepsUntilAFrameRuns(200), c.steps);
    // This holds in all three modes, so touches that do not end the video do not reach the game
    // later either.
    EXPECT_TRUE(engine.inputFeed().empty()) << "the video takes the touches on its screen";
    EXPECT_EQ(watcher->seen.front(), "Pause");
  }
}

TEST_F(FullScreenVideoTest, TheLengthComesFromTheFileWhenTheProfileHasNone) {
  // 2000 units at 1000 per second give 2 s, hence the 60 steps at the end of this test.
  WriteVideo("Logo2.mp4", Mp4(1000, 2000));  // 2 s
  std::string error;
  EXPECT_DOUBLE_EQ(Video::LengthOf(engine, "videos/Logo2.mp4", error), 2.0);
  EXPECT_TRUE(error.empty()) << error;
  Video::PlayFullScreen("videos/Logo2.mp4", Color(0, 0, 0, 1), FullScreenMovieControlMode::Hidden,
                        FullScreenMovieScalingMode::AspectFill);
  player.Step(kFrame);
  EXPECT_EQ(StepsUntilAFrameRuns(200), 60);
}

TEST_F(FullScreenVideoTest, AVideoWithoutALengthResumesAtOnceWithAnError) {
  WriteVideo("damaged.mp4", Mp4(1, 100000));  // over 24 hours: a damaged header
  Bytes cut = Mp4(1000, 2000);
  // 60 bytes hold the first two boxes (16 + 24), the starts of the movie box and its header (8 +
  // 8) and 4 bytes more, so the file ends before timescale and duration.
  cut.resize(60);
  WriteVideo("cut.mp4", cut);
  for (const char* path : {"videos/missing.mp4", "videos/damaged.mp4", "videos/cut.mp4"}) {
    SCOPED_TRACE(path);
    errors.clear();
    watcher->seen.clear();
    Video::PlayFullScreen(path, Color(0, 0, 0, 1), FullScreenMovieControlMode::Hidden,
                          FullScreenMovieScalingMode::AspectFill);
    // The error is logged by PlayFullScreen itself, before any step.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
    player.Step(kFrame);
    // Pause and Resume are still sent, both in the step that also runs the game, so code waiting
    // for them is not left hanging.
    EXPECT_EQ(watcher->seen, (std::vector<std::string>{"Pause", "Resume", "Update"}));
  }
}

TEST_F(FullScreenVideoTest, AHeaderAboveADayIsRefused) {
  struct Case {
    uint32_t timescale, duration;
    bool ok;
  };
  // With a timescale of 1 the duration is in seconds. 86400 is exactly 24 hours and still
  // accepted; one second more is refused.
  const Case cases[] = {{1000, 2500, true}, {1, 86400, true}, {1, 86401, false}, {1, 0xFFFFFFFFu, false}};
  for (const Case& c : cases) {
    double seconds = -1;
    std::string error;
    EXPECT_EQ(ReadMp4Length(Mp4(c.timescale, c.duration), seconds, error), c.ok) << c.duration;
    if (!c.ok) {
      EXPECT_NE(error.find("24 hours"), std::string::npos) << error;
    }
  }
}

TEST_F(FullScreenVideoTest, RequestsPlayOneAfterAnother) {
  Video::PlayFullScreen("videos/Logo1.mp4", Color(0, 0, 0, 1), FullScreenMovieControlMode::Hidden,
                        FullScreenMovieScalingMode::AspectFill);
  Video::PlayFullScreen("videos/Logo1.mp4", Color(0, 0, 0, 1), FullScreenMovieControlMode::Hidden,
                        FullScreenMovieScalingMode::AspectFill);
  player.Step(kFrame);
  EXPECT_EQ(StepsUntilAFrameRuns(200), 90);
  // One step to take up the second request and pause, then the 90 of its length.
  EXPECT_EQ(StepsUntilAFrameRuns(200), 91) << "the second starts at the next boundary";
  EXPECT_EQ(std::count(watcher->seen.begin(), watcher->seen.end(), "Pause"), 2);
}

TEST(FullScreenVideoFixedClockTest, APauseLastsTheClipsLengthOfTheVirtualClock) {
  RegisterVideoTypes();
  EngineConfig config;
  config.profile.videoLengths = {{"videos/cg_login.mp4", 3.0}};
  // With a start value set, DeviceClock follows the virtual time of the run, which is what the
  // last check relies on.
  config.virtualClockStartMs = 1'700'000'000'000;
  Engine engine(config);
  Player player(engine);
  auto* watcher = GameObject::Create("Watcher")->AddComponent<Watcher>();
  // One ordinary step before the request; it is the 1 in the sums below.
  player.RunFixedClock(kFrame, 0, 1);
  Video::PlayFullScreen("videos/cg_login.mp4", Color(0, 0, 0, 1), FullScreenMovieControlMode::CancelOnInput,
                        FullScreenMovieScalingMode::AspectFill);
  RunEnd end = player.RunFixedClock(kFrame, 0, 100);
  EXPECT_EQ(end.frames, 100);
  // 90 of the 100 steps are the video's 3 s; the game stepped the other 10.
  EXPECT_EQ(engine.time.frameCount, 1 + 10);
  EXPECT_EQ(std::count(watcher->seen.begin(), watcher->seen.end(), "Update"), 1 + 10);
  // 1 + 100 steps of 1/30 s are 3366.67 ms, rounded to 3367.
  EXPECT_EQ(DeviceClock::NowMs(), *config.virtualClockStartMs + std::llround(101 * kFrame * 1000))
      << "the wall clock moved with the run's virtual time, paused steps included";
}

}  // namespace
