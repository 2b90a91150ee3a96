/*
 * Plays audio from Lua and checks the outcome in C++, where the clip is built and assigned and the
 * list of live voices is read back.
 */
#include "LuaTestUtil.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

namespace {

class AudioBindingTest : public luatest::LuaTest {
 protected:
  void SetUp() override { LuaTest::SetUp(); }
};

TEST_F(AudioBindingTest, ScriptsPlaySourcesAndSetTheListenersVolume) {
  engine::AudioHeader h;
  h.channels = 1;
  h.frequency = 44100;
  // 66150 samples at 44100 per second last 1.5 seconds, so the single second played below ends
  // inside the clip, before the loop wraps.
  h.samples = 66150;
  auto* clip = engine::Object::New<engine::AudioClip>(h);
  state->DoString(R"(
    ear = GameObject.New("ear"):AddComponent(typeof(AudioListener))
    src = GameObject.New("voice"):AddComponent(typeof(AudioSource))
    AudioListener.volume = 0.5
  )");
  engine::GameObject* voice = engine::GameObject::Find("voice");
  ASSERT_NE(voice, nullptr);
  auto* source = voice->GetComponent<engine::AudioSource>();
  ASSERT_NE(source, nullptr);
  source->set_clip(clip);
  state->DoString(R"(
    src.volume = 0.8
    src.loop = true
    src.rolloffMode = AudioRolloffMode.Linear
    src:Play()
    src:PlayOneShot(src.clip)
    src:PlayOneShot(src.clip, 0.5)
  )");
  const auto& voices = engine::Audio::Voices();
  ASSERT_EQ(voices.size(), 3u);
  // Source volume times listener volume: 0.8 * 0.5 = 0.4. The last one-shot adds its own scale:
  // 0.4 * 0.5 = 0.2.
  EXPECT_FLOAT_EQ(voices[0].volume, 0.4f);
  EXPECT_FLOAT_EQ(voices[2].volume, 0.2f);
  EXPECT_TRUE(source->loop);
  EXPECT_EQ(source->rolloffMode, engine::AudioRolloffMode::Linear);
  player.RunFrames(30, 1.0 / 30);
  EXPECT_TRUE(True("src.isPlaying and math.abs(src.time - 1) < 1e-4 and src.timeSamples == 44100"));
  EXPECT_TRUE(True("AudioListener.volume == 0.5 and AudioListener.pause == false"));
  state->DoString("src:Stop()");
  // Stopping the source ends its one-shots too, not just the looping voice.
  EXPECT_TRUE(engine::Audio::Voices().empty());
}

}  // namespace
