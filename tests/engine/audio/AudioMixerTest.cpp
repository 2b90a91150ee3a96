/*
 * Drives audio sources frame by frame through a manual clock and checks the voices the mixer
 * reports: their positions, ends, number and effective volume. The fixture owns an engine, a
 * player and a silent 1.5 s clip; tests create sources from it, call Play or PlayOneShot, step the
 * player and read Audio::Voices(). Positions move only when the player steps, whereas volumes are
 * worked out from the current source and listener settings when read. Most expected values
 * therefore follow from counting frames of 1/30 s or from the roll-off formulas.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Transform.h"
#include "support/WavFile.h"

using namespace engine;

namespace {

// Builds a clip from a WAV header alone; its length is samples divided by rate, so 66150 at 44100
// Hz lasts 1.5 s.
AudioClip* ClipFromWav(uint32_t samples, uint32_t rate, const char* name) {
  AudioHeader h;
  std::string error;
  std::vector<uint8_t> bytes = testsupport::SilentWav(samples, rate);
  EXPECT_TRUE(ReadWavHeader(bytes, h, error)) << error;
  auto* clip = Object::New<AudioClip>(h);
  clip->set_name(name);
  return clip;
}

// At 44100 Hz one such frame is 1470 samples, and the 1.5 s clip lasts 45 frames.
constexpr double kFrame = 1.0 / 30;

class AudioMixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAudioTypes();
    clip = ClipFromWav(66150, 44100, "step");  // 1.5 s
  }
  // The clip is set after the component joins an active object, so nothing plays until the test
  // asks for it.
  AudioSource* MakeSource(const char* name, Vector3 at = {}) {
    GameObject* go = GameObject::Create(name);
    go->transform()->set_position(at);
    auto* s = go->AddComponent<AudioSource>();
    s->set_clip(clip);
    return s;
  }
  // Frames of the manual unscaled clock until the source stops; the frame it stopped in.
  int FramesUntilStopped(AudioSource* s, int limit = 1000) {
    // Steps before it checks, so the count starts at 1; -1 means the source was still playing at
    // the limit.
    for (int frame = 1; frame <= limit; ++frame) {
      player.Step(kFrame);
      if (!s->isPlaying()) return frame;
    }
    return -1;
  }
  std::vector<std::string> warnings;
  // The engine is declared before the player because members are initialised in this order and the
  // player is built from the engine.
  Engine engine;
  Player player{engine};
  AudioClip* clip = nullptr;
};

TEST_F(AudioMixerTest, PositionsAdvanceOnUnscaledTimeAndEndAtTheClipsLength) {
  AudioSource* s = MakeSource("plain");
  s->Play();
  ASSERT_EQ(Audio::Voices().size(), 1u);
  for (int frame = 1; frame <= 44; ++frame) player.Step(kFrame);
  EXPECT_TRUE(s->isPlaying());
  // 64680 of the clip's 66150 samples, one frame short of the end.
  EXPECT_EQ(s->timeSamples(), 44 * 1470);
  EXPECT_NEAR(Audio::Voices()[0].position, 44 * kFrame, 1e-5);
  player.Step(kFrame);  // the 45th frame: the position reaches 1.5
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(Audio::Voices().empty());

  s->pitch = 2;
  s->Play();
  EXPECT_EQ(FramesUntilStopped(s), 23) << "0.75 s at 30 frames a second ends in the 23rd frame";

  s->pitch = 1;
  s->loop = true;
  s->Play();
  // The looping position wraps at 1.5 s, so 1.6 s reads as 0.1.
  for (int frame = 1; frame <= 48; ++frame) player.Step(kFrame);  // 1.6 s
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.1, 1e-4);
  s->Stop();
  // Looping is switched off again because the checks below wait for the source to stop.
  s->loop = false;

  engine.time.timeScale = 0;  // game time stands; sound does not
  s->Play();
  EXPECT_EQ(FramesUntilStopped(s), 45);
  engine.time.timeScale = 1;

  // The delay takes 15 frames. Meanwhile the source counts as playing but its position stays at 0;
  // the 16th frame is the first to move it.
  s->PlayDelayed(0.5f);
  for (int frame = 1; frame <= 15; ++frame) player.Step(kFrame);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0, 1e-5);
  player.Step(kFrame);
  EXPECT_NEAR(s->time(), kFrame, 1e-5);

  // Pausing the listener freezes the position, and playback resumes from there without catching up
  // on the ten frames.
  AudioListener::set_pause(true);
  const float held = s->time();
  player.RunFrames(10, kFrame);
  EXPECT_FLOAT_EQ(s->time(), held);
  AudioListener::set_pause(false);
  player.Step(kFrame);
  EXPECT_NEAR(s->time(), held + kFrame, 1e-5);
}

TEST_F(AudioMixerTest, EachOneShotIsAVoiceWithItsOwnEnd) {
  AudioClip* shortClip = ClipFromWav(4410, 44100, "click");  // 0.1 s
  AudioSource* s = MakeSource("shots");
  s->PlayOneShot(clip);
  player.RunFrames(15, kFrame);  // 0.5 s later
  s->PlayOneShot(shortClip, 0.5f);
  ASSERT_EQ(Audio::Voices().size(), 2u);
  EXPECT_NE(Audio::Voices()[0].id, Audio::Voices()[1].id);
  // The second argument of PlayOneShot scales that voice alone. Voices are listed oldest first, so
  // index 1 is the click.
  EXPECT_FLOAT_EQ(Audio::Voices()[1].volume, 0.5f);
  player.RunFrames(3, kFrame);  // the short one ends, the long one plays on
  ASSERT_EQ(Audio::Voices().size(), 1u);
  EXPECT_EQ(Audio::Voices()[0].clip, clip);
  // 15 + 3 + 27 makes 45 frames, the full length of the long clip.
  player.RunFrames(27, kFrame);  // 1.5 s
  EXPECT_TRUE(Audio::Voices().empty());

  // A stop of the source, or a deactivation of its object, ends every voice.
  s->Play();
  s->PlayOneShot(clip);
  s->PlayOneShot(shortClip);
  // Play adds one voice and each one-shot another, all on the same source.
  EXPECT_EQ(Audio::Voices().size(), 3u);
  s->Stop();
  EXPECT_TRUE(Audio::Voices().empty());
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  s->PlayOneShot(clip);
  s->gameObject()->SetActive(false);
  EXPECT_TRUE(Audio::Voices().empty());
  s->gameObject()->SetActive(true);
  s->PlayOneShot(clip);
  s->set_enabled(false);
  EXPECT_TRUE(Audio::Voices().empty());
}

TEST_F(AudioMixerTest, OneShotsPerSourceAreCappedOldestFirst) {
  int warned = 0;
  engine.logMessageReceived += [&](const std::string& m, const std::string&, LogType t) {
    if (t == LogType::Warning && m.find("one-shots") != std::string::npos) ++warned;
  };
  AudioSource* s = MakeSource("spam");
  // Stepping after each start gives every voice a different age, which shows which ones were
  // dropped.
  for (int i = 0; i < AudioSource::kMaxOneShots + 8; ++i) {
    s->PlayOneShot(clip);
    player.Step(kFrame);
  }
  const auto& voices = Audio::Voices();
  ASSERT_EQ(voices.size(), static_cast<std::size_t>(AudioSource::kMaxOneShots));
  // The eight oldest ended: the oldest left began in the ninth frame.
  EXPECT_NEAR(voices.front().position, AudioSource::kMaxOneShots * kFrame, 1e-4);
  // Eight voices were dropped, yet the warning appears once.
  EXPECT_EQ(warned, 1);
}

TEST_F(AudioMixerTest, EffectiveVolumeFollowsBlendRollOffAndMaster) {
  // The listener stays at the origin, so a source's x coordinate is its distance.
  GameObject* ear = GameObject::Create("ear");
  ear->AddComponent<AudioListener>();
  struct Case {
    const char* name;
    float blend;
    AudioRolloffMode mode;
    float minD, maxD, distance, master;
    bool ignoreListener;
    float expected;
  };
  // Expected values start from a volume of 0.8. Logarithmic at distance 4 with minimum 1 gives 0.8
  // / 4 = 0.2; at 600 the distance is held at 500, giving 0.0016. Linear from 1 to 11 is halfway
  // down at 6, hence 0.4. A blend of 0.5 averages 1 and 0.25 to 0.625, hence 0.5. With the minimum
  // above the maximum, distance 5 is still inside the minimum and keeps the full 0.8.
  const Case cases[] = {
      {"2D", 0, AudioRolloffMode::Logarithmic, 1, 500, 4, 1, false, 0.8f},
      {"log", 1, AudioRolloffMode::Logarithmic, 1, 500, 4, 1, false, 0.2f},
      {"log beyond max", 1, AudioRolloffMode::Logarithmic, 1, 500, 600, 1, false, 0.0016f},
      {"linear", 1, AudioRolloffMode::Linear, 1, 11, 6, 1, false, 0.4f},
      {"custom", 1, AudioRolloffMode::Custom, 1, 500, 250, 1, false, 0.4f},
      {"blend", 0.5f, AudioRolloffMode::Logarithmic, 1, 500, 4, 1, false, 0.5f},
      {"2D master", 0, AudioRolloffMode::Logarithmic, 1, 500, 4, 0.5f, false, 0.4f},
      {"log master", 1, AudioRolloffMode::Logarithmic, 1, 500, 4, 0.5f, false, 0.1f},
      {"blend master", 0.5f, AudioRolloffMode::Logarithmic, 1, 500, 4, 0.5f, false, 0.25f},
      {"ignores master", 1, AudioRolloffMode::Logarithmic, 1, 500, 4, 0.5f, true, 0.2f},
      {"min above max", 1, AudioRolloffMode::Linear, 20, 10, 5, 1, false, 0.8f},
  };
  for (const Case& c : cases) {
    AudioSource* s = MakeSource(c.name, {c.distance, 0, 0});
    s->volume = 0.8f;
    s->spatialBlend = c.blend;
    s->rolloffMode = c.mode;
    s->minDistance = c.minD;
    s->maxDistance = c.maxD;
    s->ignoreListenerVolume = c.ignoreListener;
    // The curve is read at distance divided by maxDistance, so 250 of 500 gives 0.5. It matters
    // only in the Custom case.
    s->SetCustomCurve(AudioSourceCurveType::CustomRolloff, AnimationCurve::Linear(0, 1, 1, 0));
    AudioListener::set_volume(c.master);
    s->Play();
    ASSERT_EQ(Audio::Voices().size(), 1u) << c.name;
    EXPECT_NEAR(Audio::Voices()[0].volume, c.expected, 1e-6) << c.name;
    // Destroying the object at once ends its voice, so the next case finds only its own at index
    // 0.
    Object::DestroyImmediate(s->gameObject());
  }
}

TEST_F(AudioMixerTest, ScriptSetValuesNeverGiveANaNVolume) {
  GameObject::Create("ear")->AddComponent<AudioListener>();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  AudioSource* s = MakeSource("odd", {3, 0, 0});
  s->spatialBlend = 1;
  s->rolloffMode = AudioRolloffMode::Custom;
  s->SetCustomCurve(AudioSourceCurveType::CustomRolloff, AnimationCurve::Linear(0, 1, 1, 0));
  s->maxDistance = 2;  // sampled at 1.5 without the clamp, where the curve gives -0.5
  s->Play();
  // 3 / 2 is clamped to 1, where the curve reaches 0. No step is needed between changes, because
  // each read uses the current settings.
  EXPECT_FLOAT_EQ(Audio::Voices()[0].volume, 0);
  // For NaN or zero distances only a finite result is required, not a particular value.
  s->maxDistance = nan;
  s->minDistance = nan;
  EXPECT_TRUE(std::isfinite(Audio::Voices()[0].volume));
  s->rolloffMode = AudioRolloffMode::Logarithmic;
  s->minDistance = 0;
  s->maxDistance = 0;
  EXPECT_TRUE(std::isfinite(Audio::Voices()[0].volume));
  s->maxDistance = 500;
  // NaN and negative source volumes, and a NaN master volume, all count as silence.
  s->volume = nan;
  EXPECT_FLOAT_EQ(Audio::Voices()[0].volume, 0);
  s->volume = -1;
  EXPECT_FLOAT_EQ(Audio::Voices()[0].volume, 0);
  s->volume = 1;
  AudioListener::set_volume(nan);
  EXPECT_FLOAT_EQ(Audio::Voices()[0].volume, 0);
  AudioListener::set_volume(1);
  s->pitch = nan;  // holds the position
  player.RunFrames(3, kFrame);
  EXPECT_FLOAT_EQ(s->time(), 0);
  // Negative pitch at the start of the clip neither moves the position below 0 nor ends the voice.
  s->pitch = -2;
  player.RunFrames(3, kFrame);
  EXPECT_FLOAT_EQ(s->time(), 0);
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioMixerTest, TheFirstOfSeveralListenersByInstanceIdIsHeard) {
  int warned = 0;
  engine.logMessageReceived += [&](const std::string& m, const std::string&, LogType t) {
    if (t == LogType::Warning && m.find("listeners") != std::string::npos) ++warned;
  };
  GameObject* near = GameObject::Create("near");
  GameObject* far = GameObject::Create("far");
  far->transform()->set_position({99, 0, 0});
  AudioListener* first = near->AddComponent<AudioListener>();
  far->AddComponent<AudioListener>();
  AudioSource* s = MakeSource("src", {4, 0, 0});
  s->spatialBlend = 1;
  s->Play();
  // The near listener is 4 away, giving 1/4. The volume is read twice to show that the warning is
  // not repeated.
  EXPECT_FLOAT_EQ(Audio::Voices()[0].volume, 0.25f);
  EXPECT_FLOAT_EQ(Audio::Voices()[0].volume, 0.25f);
  EXPECT_EQ(warned, 1);
  first->set_enabled(false);  // the other one is heard now
  // The far listener is 99 - 4 = 95 away.
  EXPECT_NEAR(Audio::Voices()[0].volume, 1.0f / 95, 1e-6);
}

TEST_F(AudioMixerTest, ClipsWithoutLengthOrDestroyedClipsLeaveNoVoice) {
  AudioClip* empty = ClipFromWav(0, 44100, "empty");
  // A clip of zero length is accepted by Play and PlayOneShot but creates no voice.
  ASSERT_EQ(empty->length(), 0);
  AudioSource* s = MakeSource("src");
  s->set_clip(empty);
  s->Play();
  s->PlayOneShot(empty);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(Audio::Voices().empty());

  // A looping voice of a clip that is unloaded ends.
  s->set_clip(clip);
  s->loop = true;
  s->Play();
  // Two seconds is past the 1.5 s length, so the voice is alive only because it loops.
  player.RunFrames(60, kFrame);
  EXPECT_TRUE(s->isPlaying());
  Object::DestroyImmediate(clip);
  // The voice is gone as soon as the clip is destroyed, before any step.
  EXPECT_TRUE(Audio::Voices().empty());
  player.Step(kFrame);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioMixerTest, PlayOnAwakeAndPauseAndTime) {
  GameObject* go = GameObject::Create("awake");
  // The object is inactive while the source gets its clip, so activation is the moment at which it
  // can start playing.
  go->SetActive(false);
  auto* s = go->AddComponent<AudioSource>();
  s->set_clip(clip);
  EXPECT_FALSE(s->isPlaying());
  go->SetActive(true);  // plays on becoming active
  EXPECT_TRUE(s->isPlaying());
  player.RunFrames(3, kFrame);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  player.RunFrames(3, kFrame);
  // Three frames before the pause make 0.1 s; the three during it add nothing.
  EXPECT_NEAR(s->time(), 0.1, 1e-5);
  s->UnPause();
  player.Step(kFrame);
  EXPECT_NEAR(s->time(), 4 * kFrame, 1e-5);
  s->set_time(1.0f);
  EXPECT_EQ(s->timeSamples(), 44100);
  s->Stop();
  // A position set while stopped is kept for the next Play: 22050 / 44100 = 0.5 s.
  s->set_timeSamples(22050);  // where the next Play starts
  s->Play();
  EXPECT_NEAR(s->time(), 0.5, 1e-6);
}

}  // namespace
