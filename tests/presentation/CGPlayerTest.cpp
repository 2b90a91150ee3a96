// The full-screen video player over real movie files of a streaming folder: the engine's
// playback suspends the frames for the file's length (or until a touch for a skippable video);
// five frames after the game resumes the video counts as finished and its end callback runs late
// in every frame until the next video or Stop.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Time.h"
#include "engine/input/InputFeed.h"
#include "presentation/CGPlayer.h"

namespace fs = std::filesystem;

namespace {

void PutBe32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// An MP4 file of a "moov" box holding a version-0 movie header of `seconds`.
void WriteMovie(const fs::path& file, double seconds) {
  std::vector<uint8_t> mvhd;
  PutBe32(mvhd, 8 + 100);
  for (char c : std::string("mvhd")) mvhd.push_back(static_cast<uint8_t>(c));
  PutBe32(mvhd, 0);     // version, flags
  PutBe32(mvhd, 0);     // created
  PutBe32(mvhd, 0);     // modified
  PutBe32(mvhd, 1000);  // time scale
  PutBe32(mvhd, static_cast<uint32_t>(seconds * 1000));
  mvhd.resize(8 + 100);
  std::vector<uint8_t> b;
  PutBe32(b, static_cast<uint32_t>(8 + mvhd.size()));
  for (char c : std::string("moov")) b.push_back(static_cast<uint8_t>(c));
  b.insert(b.end(), mvhd.begin(), mvhd.end());
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

engine::EngineConfig Streaming(const fs::path& dir) {
  engine::EngineConfig cfg;
  cfg.profile.streamingAssetsPath = dir.string();
  return cfg;
}

class CGPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteMovie(dir / "videos" / "Logo1.mp4", 0.5);
    WriteMovie(dir / "videos" / "intro" / "Logo2.mp4", 0.5);
    engine.logMessageReceived += [this](const std::string& m, const std::string&, engine::LogType t) {
      if (t == engine::LogType::Error) errors.push_back(m);
    };
    host = engine::GameObject::Create("cg");
    cg = host->AddComponent<CGPlayer>();
    player.Step(kFrame);
  }
  void TearDown() override { fs::remove_all(dir); }
  int Frame() {
    player.Step(kFrame);
    return engine::Time::frameCount();
  }
  static constexpr double kFrame = 1.0 / 30;
  fs::path dir = fs::temp_directory_path() / ("mm_cg_" + std::to_string(::getpid()));
  engine::Engine engine{Streaming(dir)};
  engine::Player player{engine};
  engine::GameObject* host = nullptr;
  CGPlayer* cg = nullptr;
  std::vector<std::string> errors;
};

TEST_F(CGPlayerTest, AVideoFinishesFiveFramesAfterTheGameResumesAndItsCallbackRunsEveryFrameUntilStop) {
  int calls = 0;
  const int before = engine::Time::frameCount();
  cg->PlayCg("Logo1", [&] { ++calls; }, true);
  EXPECT_FALSE(cg->isPlaying());
  EXPECT_EQ(cg->GetTimeSincePaused(), 0);
  // The frame the request was made in ends; then the video holds the frames for 0.5 s.
  int held = 0;
  while (Frame() == before && held < 100) ++held;
  EXPECT_NEAR(held, 15, 1);
  // That step ran the first frame after the resume: finished at the end of the fifth.
  for (int k = 1; k < CGPlayer::kEndFrames; ++k) {
    EXPECT_FALSE(cg->isFinished) << k;
    Frame();
  }
  EXPECT_TRUE(cg->isFinished);
  EXPECT_EQ(calls, 0);
  for (int k = 0; k < 3; ++k) Frame();
  EXPECT_EQ(calls, 3);
  engine::Ref<engine::GameObject> kept(host);
  cg->Stop();
  Frame();
  EXPECT_EQ(calls, 3);
  for (int k = 0; k < 4; ++k) Frame();
  EXPECT_FALSE(kept);  // 0.1 s after Stop
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(CGPlayerTest, ATouchEndsASkippableVideoAtOnceAndAnotherVideoTakesTheCallbackOver) {
  int first = 0, second = 0;
  cg->PlayCg("intro/Logo2", [&] { ++first; }, true);  // sub-folders are fine
  Frame();
  const int paused = engine::Time::frameCount();
  engine.inputFeed().Touch(0, engine::TouchPhase::Began, 100, 100);
  EXPECT_EQ(Frame(), paused + 1);  // the touch resumes the game at once
  for (int k = 0; k < CGPlayer::kEndFrames + 2; ++k) Frame();
  EXPECT_GT(first, 0);
  cg->PlayCg("Logo1", [&] { ++second; }, false);
  const int firstCalls = first;
  for (int k = 0; k < 40; ++k) Frame();
  EXPECT_EQ(first, firstCalls);
  EXPECT_GT(second, 0);
}

TEST_F(CGPlayerTest, NamesThatLeaveTheVideosFolderAreRefusedAndFinishAsIfTheVideoEnded) {
  for (const std::string name : {"../secret", "a/../../b", "/etc/passwd", "Logo1\n", "a\\..\\b", ""}) {
    SCOPED_TRACE(name);
    errors.clear();
    int calls = 0;
    cg->PlayCg(name, [&] { ++calls; }, true);
    EXPECT_TRUE(cg->isFinished);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("refused the video name"), std::string::npos) << errors[0];
    Frame();
    EXPECT_EQ(calls, 1);
  }
}

TEST_F(CGPlayerTest, APortraitScreenIsTurnedBackToLandscapeAndTheLabelIsHidden) {
  engine::Screen::set_orientation(engine::ScreenOrientation::Portrait);
  Frame();
  EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::LandscapeLeft);
  engine::Screen::set_orientation(engine::ScreenOrientation::LandscapeRight);
  Frame();
  EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::LandscapeRight);

  engine::GameObject* other = engine::GameObject::Create("cg2");
  engine::GameObject* label = engine::GameObject::Create("labelCon");
  label->transform()->SetParent(other->transform(), false);
  other->AddComponent<CGPlayer>();
  Frame();
  EXPECT_FALSE(label->activeSelf());
}

}  // namespace
