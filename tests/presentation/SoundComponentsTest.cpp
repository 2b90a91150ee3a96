// The sound components on a bare engine: the half-second fade-out, the ambient loop with its
// seeded random pauses (play starts read from the mixer's voices) and the player's listener.
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/sys/Random.h"
#include "presentation/PlayerAudioListener.h"
#include "presentation/SoundComponents.h"

namespace {

using engine::Vector3;

class SoundComponentsTest : public ::testing::Test {
 protected:
  // Runs whole player frames of `dt` seconds each, so a test's elapsed time is simply frames times
  // dt.
  void Step(int frames = 1, double dt = 1.0 / 30) {
    for (int i = 0; i < frames; ++i) player.Step(dt);
  }
  static engine::AudioClip* Clip(float seconds) {
    // Only a header is built, with no sample data. At 1,000 samples a second the length is samples
    // / 1000, so Clip(4) gets 4,000 samples and lasts 4 s.
    engine::AudioHeader h;
    h.channels = 1;
    h.frequency = 1000;
    h.samples = static_cast<int64_t>(seconds * 1000);
    return engine::Object::New<engine::AudioClip>(h);
  }
  // `engine` has to stay above `player`: members are built in declaration order and the player is
  // constructed from the engine.
  engine::Engine engine;
  engine::Player player{engine};
};

TEST_F(SoundComponentsTest, AFadeOutHalvesTheVolumeInAQuarterSecondAndRemovesTheObjectPastHalfASecond) {
  Step();
  engine::GameObject* go = engine::GameObject::Create("skill sound");
  engine::AudioSource* source = go->AddComponent<engine::AudioSource>();
  source->volume = 0.6f;
  go->AddComponent<AudioFadeOut>();
  // The reference turns false once the object is destroyed, which a raw pointer could not show.
  engine::Ref<engine::GameObject> kept(go);
  // Five frames of 0.05 s make 0.25 s, half of the fade, so 0.6 has dropped to 0.3.
  Step(5, 0.05);
  EXPECT_NEAR(source->volume, 0.3f, 1e-4f);
  Step(5, 0.05);  // exactly 0.5 s: still there, silent
  ASSERT_TRUE(kept);
  EXPECT_NEAR(source->volume, 0, 1e-4f);
  Step(1, 0.01);
  EXPECT_FALSE(kept);
}

TEST_F(SoundComponentsTest, ALoopReplaysItsClipAfterTheClipsLengthAndARandomPauseWithinItsBounds) {
  // A fixed seed gives the same pauses on every run.
  engine::Random::InitState(5);
  engine::GameObject* go = engine::GameObject::Create("ambient");
  engine::AudioSource* source = go->AddComponent<engine::AudioSource>();
  source->set_clip(Clip(4));
  go->AddComponent<AudioLoop>();
  auto* loop = go->GetComponent<AudioLoop>();
  // With the 4 s clip these bounds put consecutive starts 4 + 2 = 6 s to 4 + 5 = 9 s apart.
  loop->LoopTimeMin = 2;
  loop->LoopTimeMax = 5;
  // A source without a clip never plays.
  engine::GameObject* silent = engine::GameObject::Create("silent");
  silent->AddComponent<engine::AudioSource>();
  silent->AddComponent<AudioLoop>();

  std::vector<float> starts;
  // A voice counts as a new start when its id is above the highest seen so far, so one that sounds
  // over many frames is recorded once.
  uint64_t lastVoice = 0;
  // 1,800 frames of 0.1 s are 180 s, room for about 20 starts even at the longest gap of 9 s.
  for (int frame = 0; frame < 30 * 60; ++frame) {
    Step(1, 0.1);
    for (const engine::AudioVoiceInfo& v : engine::Audio::Voices()) {
      EXPECT_EQ(v.source, source);
      if (v.id > lastVoice) {
        lastVoice = v.id;
        starts.push_back(engine::Time::time());
      }
    }
  }
  ASSERT_GE(starts.size(), 5u);
  EXPECT_LT(starts[0], 0.2f);  // the first frame
  for (std::size_t i = 1; i < starts.size(); ++i) {
    // Starts are only seen at frame times, so a gap may be off by one 0.1 s frame; the extra 0.01
    // covers rounding.
    EXPECT_GE(starts[i] - starts[i - 1], 6 - 0.11f);
    EXPECT_LE(starts[i] - starts[i - 1], 9 + 0.11f);
  }
}

TEST_F(SoundComponentsTest, ThePlayersListenerTakesOverFromTheCamerasAndTurnsWithItsYawAndRoll) {
  engine::GameObject* camObject = engine::GameObject::Create("Main Camera");
  camObject->set_tag("MainCamera");
  camObject->AddComponent<engine::Camera>();
  engine::GameObject* role = engine::GameObject::Create("player");

  {  // A camera without a listener: nothing is made and nothing happens.
    PlayerAudioListener none(*role);
    EXPECT_FALSE(none.m_Obj);
    none.UpdateDir();
    none.Enable(true);
    none.Release();
    EXPECT_EQ(role->transform()->childCount(), 0);
  }
  // The camera's listener must exist before the next constructor runs, since without one the
  // constructor makes nothing.
  engine::AudioListener* cameraListener = camObject->AddComponent<engine::AudioListener>();
  PlayerAudioListener listener(*role);
  ASSERT_TRUE(listener.m_Obj);
  EXPECT_EQ(listener.m_Obj->name(), "PlayerAudioListener");
  EXPECT_EQ(listener.m_Obj->transform()->parent(), role->transform());
  EXPECT_FALSE(cameraListener->enabled());
  Step();
  EXPECT_EQ(engine::AudioMixer::Get().listener(), listener.m_Listener.get());

  // The pitch of 40 must not reach the listener; only the yaw of 90 is expected below.
  camObject->transform()->set_eulerAngles(Vector3(40, 90, 0));
  listener.UpdateDir();
  const Vector3 angles = listener.m_Obj->transform()->eulerAngles();
  EXPECT_NEAR(angles.x, 0, 1e-3f);
  EXPECT_NEAR(angles.y, 90, 1e-3f);
  EXPECT_NEAR(angles.z, 0, 1e-3f);

  listener.Enable(false);
  EXPECT_TRUE(cameraListener->enabled());
  EXPECT_FALSE(listener.m_Listener->enabled());
  listener.Enable(true);
  EXPECT_FALSE(cameraListener->enabled());
  EXPECT_TRUE(listener.m_Listener->enabled());
  // A separate reference, so the object's end can be checked after Release() without relying on
  // what the listener still holds.
  engine::Ref<engine::GameObject> obj = listener.m_Obj;
  listener.Release();
  EXPECT_FALSE(obj);
}

}  // namespace
