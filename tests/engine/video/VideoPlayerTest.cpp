/*
 * Drives a VideoPlayer frame by frame and checks when it prepares, how its clock moves and what it
 * logs. The tests step a Player by the fixed kFrame, while handlers set up in the fixture turn
 * callbacks and error logs into strings. A string carries the clock's value at the moment its
 * event fired, so one comparison covers both the order and the time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/video/VideoPlayer.h"
#include "engine/video/VideoTypes.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 30;

class VideoPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterVideoTypes();
    engine.logMessageReceived += [this](const std::string& m, const std::string&, LogType t) {
      if (t == LogType::Error) errors.push_back(m);
    };
    video = GameObject::Create("Video")->AddComponent<VideoPlayer>();
    // Turned off so that nothing starts until a test calls Prepare or Play itself.
    video->playOnAwake = false;
    video->prepareCompleted += [this](VideoPlayer* p) { events.push_back("prepared at " + std::to_string(p->time())); };
    video->loopPointReached += [this](VideoPlayer* p) { events.push_back("end at " + std::to_string(p->time())); };
  }

  // Declared before player, which is built from it, so it also outlives player.
  Engine engine;
  Player player{engine};
  VideoPlayer* video = nullptr;
  std::vector<std::string> events, errors;
};

TEST_F(VideoPlayerTest, PreparesInALaterFrameAndReachesTheEndOnce) {
  video->set_clip(Object::New<VideoClip>(2.0));
  player.Step(kFrame);
  video->Prepare();
  EXPECT_FALSE(video->isPrepared());
  EXPECT_TRUE(events.empty());
  player.Step(kFrame);
  EXPECT_TRUE(video->isPrepared());
  EXPECT_EQ(events, std::vector<std::string>{"prepared at 0.000000"});
  EXPECT_DOUBLE_EQ(video->length(), 2.0);

  video->Play();
  EXPECT_TRUE(video->isPlaying());
  int frames = 0;
  // The cap of 200 frames keeps a clip that never ends from hanging the test.
  while (events.size() < 2 && frames < 200) {
    player.Step(kFrame);
    ++frames;
  }
  // 2.0 s at 1/30 s a frame is 60 frames; the slack of one allows for rounding in the summed
  // steps.
  EXPECT_NEAR(frames, 60, 1);
  EXPECT_EQ(events.back(), "end at 2.000000");
  EXPECT_FALSE(video->isPlaying());
  player.RunFrames(30, kFrame);
  EXPECT_EQ(events.size(), 2u) << "the end is reached once";
  EXPECT_TRUE(errors.empty());
}

TEST_F(VideoPlayerTest, PlayPreparesFirstAndPauseAndStopHoldAndRewind) {
  video->set_clip(Object::New<VideoClip>(2.0));
  video->Play();
  player.Step(kFrame);  // prepared
  player.RunFrames(30, kFrame);
  // The step before went into preparing, so 30 frames of 1/30 s bring the clock to 1.0.
  EXPECT_NEAR(video->time(), 1.0, 1e-3);
  video->Pause();
  player.RunFrames(30, kFrame);
  EXPECT_NEAR(video->time(), 1.0, 1e-3);
  engine.time.timeScale = 0;  // videos run on real time
  video->Play();
  player.RunFrames(15, kFrame);
  // 15 frames add 0.5 to the 1.0 held by the pause, although timeScale is 0.
  EXPECT_NEAR(video->time(), 1.5, 1e-3);
  video->Stop();
  EXPECT_EQ(video->time(), 0);
  EXPECT_FALSE(video->isPrepared());
}

TEST_F(VideoPlayerTest, APlayerWithoutASourceReportsIt) {
  video->Prepare();
  player.RunFrames(3, kFrame);
  EXPECT_FALSE(video->isPrepared());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("no clip or url"), std::string::npos);
  video->url = "videos/none.mp4";
  video->Play();
  player.RunFrames(3, kFrame);
  EXPECT_FALSE(video->isPlaying());
  // The first error is still in the list, so the missing file adds exactly one.
  EXPECT_EQ(errors.size(), 2u);
}

}  // namespace
