/*
 * Checks when a UI sound played through ToolkitUtil becomes a one-shot voice in the engine's
 * audio, and when it stays silent. The fixture builds a main camera with a listener and a 0.1 s
 * clip. The tests call PlaySound, read the voice list and step the player to let time pass. The
 * volume setting is static and outlives a test, so the teardown puts it back to 1.
 */
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "toolkit/ToolkitPorts.h"
#include "toolkit/ToolkitUtil.h"

using namespace engine;
using toolkit::ToolkitUtil;

namespace {

class UISoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->set_tag("MainCamera");
    camGo->AddComponent<Camera>();
    listener = camGo->AddComponent<AudioListener>();
    AudioHeader h;
    h.channels = 1;
    h.frequency = 8000;
    h.samples = 800;  // 0.1 s
    click = Object::New<AudioClip>(h);
    click->set_name("click");
  }
  void TearDown() override {
    ToolkitUtil::soundVolume = 1;
  }
  // Declared before the player, which takes a reference to it: members are built in this order and
  // destroyed in reverse.
  Engine engine;
  Player player{engine};
  AudioListener* listener = nullptr;
  AudioClip* click = nullptr;
};

TEST_F(UISoundTest, AUISoundIsAOneShotOnTheMainCamerasListener) {
  struct HalfVolume : toolkit::IUiSoundVolume {
    float UiVolume() override { return 0.5f; }
  } half;
  toolkit::ToolkitPorts::SetSoundVolume(&half);
  ToolkitUtil::soundVolume = 0.8f;
  ToolkitUtil::PlaySound(click, 0.5f, 1.5f);
  const auto& voices = Audio::Voices();
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_TRUE(voices[0].oneShot);
  EXPECT_EQ(voices[0].clip, click);
  EXPECT_EQ(voices[0].source->gameObject(), listener->gameObject());
  // The three volumes multiply: 0.5 passed in, 0.8 from soundVolume and 0.5 from the port give
  // 0.2.
  EXPECT_FLOAT_EQ(voices[0].volume, 0.2f);
  EXPECT_EQ(voices[0].source->priority, 50);
  EXPECT_FLOAT_EQ(voices[0].source->pitch, 1.5f);
  // Its voice ends after the clip's length at its pitch: 0.1 s ÷ 1.5, in the second frame.
  player.Step(1.0 / 30);
  EXPECT_EQ(Audio::Voices().size(), 1u);
  player.Step(1.0 / 30);
  EXPECT_TRUE(Audio::Voices().empty());
}

TEST_F(UISoundTest, RepeatsQuietSoundsAndMissingListenersPlayNothing) {
  ToolkitUtil::PlaySound(click);
  ToolkitUtil::PlaySound(click);  // within 0.1 s of real time
  EXPECT_EQ(Audio::Voices().size(), 1u);
  // Four frames are 0.133 s, past both the repeat window and the clip's length, so the one voice
  // counted next is the new one.
  player.RunFrames(4, 1.0 / 30);
  ToolkitUtil::PlaySound(click);
  EXPECT_EQ(Audio::Voices().size(), 1u);
  player.RunFrames(4, 1.0 / 30);
  ASSERT_TRUE(Audio::Voices().empty());

  ToolkitUtil::PlaySound(click, 0.01f);  // at 0.01 or below nothing plays
  EXPECT_TRUE(Audio::Voices().empty());
  // Steps past the repeat window, so that the next silence can only come from the disabled
  // listener.
  player.RunFrames(4, 1.0 / 30);

  listener->set_enabled(false);
  ToolkitUtil::PlaySound(click);
  EXPECT_TRUE(Audio::Voices().empty());
  player.RunFrames(4, 1.0 / 30);

  // A listener given by SetAudioListener replaces the camera's.
  GameObject* player2 = GameObject::Create("PlayerAudioListener");
  ToolkitUtil::SetAudioListener(player2->AddComponent<AudioListener>());
  ToolkitUtil::PlaySound(click);
  ASSERT_EQ(Audio::Voices().size(), 1u);
  EXPECT_EQ(Audio::Voices()[0].source->gameObject(), player2);
}

}  // namespace
