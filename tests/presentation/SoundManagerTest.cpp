// The sound manager over real bundle files of WAV clips (lengths from their headers) loaded by the
// resource manager, on 1/30 s frames; the engine's mixer shows what is heard.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ConstConfig.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "presentation/SoundConfig.h"
#include "presentation/SoundManager.h"
#include "resource/ResourceTestSupport.h"
#include "support/WavFile.h"

namespace {

// A mono 16-bit WAV file of `seconds` at 1,000 samples a second.
std::vector<uint8_t> Wav(float seconds) { return testsupport::SilentWav(static_cast<uint32_t>(seconds * 1000), 1000); }

using State = SoundManager::EPlayState;

class SoundManagerTest : public restest::ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    sound = SoundManager::Instance().get();
    sound->Init();
  }
  // One frame of the game: the engine's frame, then the main loop's sound step.
  void Frame(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      Step();
      sound->Update();
    }
  }
  // Frames until the music reaches `state` (at most `limit`).
  int FramesUntil(State state, int limit = 200) {
    int n = 0;
    while (sound->mPlayState != state && n < limit) Frame(), ++n;
    return n;
  }
  engine::AudioSource* Music() const { return sound->mAudioSrc.get(); }
  void Constants(const std::string& rows) {
    auto c = std::make_shared<ConstConfig>();
    c->Load("ID\tKey\tValue\r\n" + rows);
    ConstConfig::Instance = c;
  }
  void Limits(const std::string& rows) {
    auto c = NewConfigInstance<SoundConfig>();
    c->LoadConfig("ID\tLimitCount\tVolumeScale\r\n" + rows);
  }
  // The voices of one-shot sources now heard.
  int OneShotVoices() const {
    int n = 0;
    for (const engine::AudioVoiceInfo& v : engine::Audio::Voices())
      if (v.source != Music()) ++n;
    return n;
  }

  SoundManager* sound = nullptr;
};

TEST_F(SoundManagerTest, VolumesStartAtTheirDefaultsAndClampWithTheUiAndMusicShares) {
  EXPECT_FLOAT_EQ(sound->BGMVolume(), 0.5f);
  EXPECT_FLOAT_EQ(sound->SFXVolume(), 0.8f);
  EXPECT_FLOAT_EQ(sound->UIVolume(), 0.5f);

  sound->set_UIVolume(1);
  EXPECT_FLOAT_EQ(sound->UIVolume(), 1);
  Single("sound/ui.wav", Wav(1));
  sound->PlaySound("Sound/UI.wav");  // the name is lower-cased
  ASSERT_TRUE(Settle());
  ASSERT_EQ(sound->soundList.size(), 1u);
  engine::AudioSource* ui = sound->soundList[0].obj->GetComponent<engine::AudioSource>();
  EXPECT_FLOAT_EQ(ui->volume, 0.8f);
  EXPECT_TRUE(ui->isPlaying());

  sound->set_BGMVolume(0.7f);
  EXPECT_FLOAT_EQ(Music()->volume, 0.56f);
  sound->set_AllVolume(1.5f);
  EXPECT_FLOAT_EQ(sound->AllVolume(), 1);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1);
  sound->set_SFXVolume(-2);
  EXPECT_FLOAT_EQ(sound->SFXVolume(), 0);
}

TEST_F(SoundManagerTest, TheRollOffCurveAndDistanceComeFromTheConstants) {
  // Before the defaults are read a source gets 50 and custom roll-off, its curve untouched.
  engine::AudioSource* source = engine::GameObject::Create("s")->AddComponent<engine::AudioSource>();
  const engine::AnimationCurve before = source->rolloffCurve();
  sound->SetSoundDefaultParam(*source);
  EXPECT_FLOAT_EQ(source->maxDistance, 50);
  EXPECT_EQ(source->rolloffMode, engine::AudioRolloffMode::Custom);
  EXPECT_EQ(source->rolloffCurve().length(), before.length());

  struct Case {
    std::string curve, dist;
    std::vector<std::pair<float, float>> keys;
    float distance;
    bool warned;
  };
  const std::vector<Case> cases{
      {"0;1|0.5;0.5|bad|1;0", "0", {{0, 1}, {0.5f, 0.5f}, {1, 0}}, 50, false},  // "bad" has no ';'
      {"0;1|x;2|1;0", "30", {{0, 1}, {1, 0}}, 30, true},                       // not a number
      {"0,1|1,0", "inf", {}, 50, false},                                        // no pair splits at ';'
      {"0;1;2|1;0", "nan", {{1, 0}}, 50, false},                                // three parts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.curve);
    warnings.clear();
    sound->soundDefaultDist = 50;
    Constants("1\tSoundCurveKey\t" + c.curve + "\r\n2\tSoundMaxDist\t" + c.dist + "\r\n");
    sound->InitSoundDefault();
    ASSERT_TRUE(sound->AudioCurve.has_value());
    ASSERT_EQ(sound->AudioCurve->length(), static_cast<int>(c.keys.size()));
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      const engine::Keyframe& k = (*sound->AudioCurve)[static_cast<int>(i)];
      EXPECT_FLOAT_EQ(k.time, c.keys[i].first);
      EXPECT_FLOAT_EQ(k.value, c.keys[i].second);
      EXPECT_EQ(k.inTangent, 0);
      EXPECT_EQ(k.outTangent, 0);
    }
    EXPECT_FLOAT_EQ(sound->soundDefaultDist, c.distance);
    EXPECT_EQ(warnings.size(), c.warned ? 1u : 0u);
  }
  sound->SetSoundDefaultParam(*source);
  EXPECT_EQ(source->rolloffCurve().length(), 1);
}

TEST_F(SoundManagerTest, MusicFadesInFromSilenceAndAFollowingTrackWaitsForTheFadeOut) {
  Single("sound/a.wav", Wav(60));
  Single("sound/b.wav", Wav(60));
  sound->PlayMusic("sound/a.wav");
  sound->PlayMusic("sound/b.wav");  // before A arrives
  EXPECT_EQ(sound->curMusicName, "sound/b.wav");
  EXPECT_EQ(sound->lastMuiscName, "sound/a.wav");
  ASSERT_TRUE(Settle());
  // Both arrived: the first started fading in, the second waits behind a fade-out from there.
  EXPECT_EQ(sound->curPlayingMuiscName, "sound/b.wav");
  EXPECT_EQ(Music()->clip()->name(), "a");
  EXPECT_EQ(sound->mPlayState, State::EPS_FadeOut);
  ASSERT_TRUE(sound->mMusicCache.ac);
  // The 2 s fade-out, then the frame that ends it.
  EXPECT_NEAR(FramesUntil(State::EPS_FadeIn), 61, 1);
  ASSERT_TRUE(Music()->clip());
  EXPECT_EQ(Music()->clip()->name(), "b");
  EXPECT_TRUE(Music()->loop);
  Frame(30);
  EXPECT_NEAR(Music()->volume, 0.25f, 1e-3f);
  EXPECT_NEAR(FramesUntil(State::EPS_Playing), 31, 1);
  EXPECT_NEAR(Music()->volume, 0.5f, 1e-6f);

  // The same name again does nothing; after StopAllSound it is asked for once more.
  sound->PlayMusic("sound/b.wav");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(sound->mPlayState, State::EPS_Playing);
  sound->StopAllSound();
  EXPECT_EQ(sound->curMusicName, "");
  sound->PlayMusic("sound/b.wav");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(sound->mPlayState, State::EPS_FadeOut);
}

TEST_F(SoundManagerTest, ClipsArrivingDuringOneFadeOutKeepOnlyTheLastAndStopMusicFadesFromWhereItIs) {
  for (const char* n : {"sound/a.wav", "sound/b.wav", "sound/c.wav", "sound/d.wav"}) Single(n, Wav(60));
  sound->PlayMusic("sound/a.wav");
  ASSERT_TRUE(Settle());
  Frame(15);  // half a second into the fade-in
  const float reached = Music()->volume;
  EXPECT_NEAR(reached, 0.125f, 1e-3f);
  sound->StopMusic(1);
  EXPECT_EQ(sound->mPlayState, State::EPS_FadeOut);
  Frame(15);
  EXPECT_NEAR(Music()->volume, reached / 2, 1e-3f);

  // Three more clips arrive while it fades out: B and C are unloaded, D waits.
  std::vector<engine::Ref<engine::AudioClip>> arrived;
  for (const char* n : {"sound/b.wav", "sound/c.wav", "sound/d.wav"}) {
    sound->PlayMusic(n);
    ASSERT_TRUE(Settle());
    arrived.push_back(sound->mMusicCache.ac);
  }
  EXPECT_FALSE(arrived[0]);
  EXPECT_FALSE(arrived[1]);
  ASSERT_TRUE(arrived[2]);
  EXPECT_EQ(arrived[2]->name(), "d");
  Frame(20);
  EXPECT_EQ(sound->mPlayState, State::EPS_FadeIn);
  EXPECT_EQ(Music()->clip()->name(), "d");

  // StopMusic during a fade-out forgets the waiting clip: the music simply ends.
  sound->StopMusic(0.5f);
  sound->PlayMusic("sound/a.wav");
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(sound->mMusicCache.ac);
  sound->StopMusic(1);
  EXPECT_FALSE(sound->mMusicCache.ac);
  Frame(20);
  EXPECT_EQ(sound->mPlayState, State::EPS_None);
  EXPECT_EQ(Music()->clip(), nullptr);
}

TEST_F(SoundManagerTest, SkillSoundsKeepToTheirCategorysLimitForTheirClipLengthUpToTenSeconds) {
  Limits("1\t2\t0.5\r\n");
  EXPECT_TRUE(sound->CheckCountLimit(SoundType::PlayerSkill));
  EXPECT_EQ(sound->AddSoundTimer(SoundType::PlayerSkill, 30), 1);
  EXPECT_EQ(sound->AddSoundTimer(SoundType::PlayerSkill, 1), 2);
  EXPECT_FALSE(sound->CheckCountLimit(SoundType::PlayerSkill));
  EXPECT_EQ(sound->AddSoundTimer(SoundType::PlayerSkill, 1), 0);
  for (SoundType t : {SoundType::Unknown, SoundType::MaxNum, SoundType::BossSkill}) {  // BossSkill has no row
    EXPECT_FALSE(sound->CheckCountLimit(t));
    EXPECT_EQ(sound->AddSoundTimer(t, 1), 0);
  }
  Frame(31);  // the 1 s timer is gone
  EXPECT_EQ(sound->AddSoundTimer(SoundType::PlayerSkill, 1), 3);
  Frame(31);
  // The 30 s clip holds its slot for 10 s only.
  EXPECT_EQ(sound->AddSoundTimer(SoundType::PlayerSkill, 0.1f), 4);
  EXPECT_EQ(sound->AddSoundTimer(SoundType::PlayerSkill, 0.1f), 0);
  Frame(30 * 8);
  EXPECT_TRUE(sound->CheckCountLimit(SoundType::PlayerSkill));
  EXPECT_EQ(sound->mSoundLimitTimer[1].size(), 0u);
  EXPECT_EQ(sound->RefusedTimers, 5);
}

TEST_F(SoundManagerTest, FinishedOneShotsAreSweptEveryTenSecondsAndMissingOnesDoNotPileUp) {
  Single("sound/hit.wav", Wav(1));
  Frame();  // the first sweep, with nothing in the list
  sound->PlaySoundUseSfxVolume("sound/hit.wav");
  for (int i = 0; i < 3; ++i) sound->PlaySound("sound/none.wav");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(OneShotVoices(), 1);
  EXPECT_FLOAT_EQ(sound->soundList[0].obj->GetComponent<engine::AudioSource>()->volume, 0.8f);
  // A clip that failed to load still counts until the sweep.
  EXPECT_TRUE(sound->IsSoundPlaying("sound/none.wav"));
  std::vector<engine::Ref<engine::GameObject>> objects;
  for (const auto& e : sound->soundList) objects.push_back(e.obj);
  ASSERT_EQ(objects.size(), 4u);
  Frame(30 * 10);
  EXPECT_TRUE(sound->soundList.empty());
  for (const auto& o : objects) EXPECT_FALSE(o);
  EXPECT_FALSE(sound->IsSoundPlaying("sound/none.wav"));
  EXPECT_EQ(OneShotVoices(), 0);

  // Forbidden one-shots make nothing; StopSound ends every one of a name at once.
  sound->SoundOpen(false);
  sound->PlaySound("sound/hit.wav");
  EXPECT_TRUE(sound->soundList.empty());
  sound->SoundOpen(true);
  sound->PlaySound("sound/hit.wav");
  sound->PlaySound("sound/hit.wav");
  ASSERT_TRUE(Settle());
  Step();
  EXPECT_EQ(OneShotVoices(), 2);
  sound->StopSound("SOUND/HIT.WAV");
  EXPECT_TRUE(sound->soundList.empty());
  Step();
  EXPECT_EQ(OneShotVoices(), 0);
}

TEST_F(SoundManagerTest, ALaterExclusiveSoundWinsOverAnEarlierOneWhoseClipArrivesLate) {
  Single("sound/first.wav", Wav(2));
  Single("sound/second.wav", Wav(2));
  sound->PlayMutexSound("sound/first.wav");
  sound->PlayMutexSound("sound/second.wav");  // stops the first before its clip arrived
  ASSERT_EQ(sound->soundList.size(), 1u);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(sound->lastPlaySoundName, "sound/second.wav");
  EXPECT_EQ(OneShotVoices(), 1);
  EXPECT_TRUE(sound->IsSoundPlaying("sound/second.wav"));
  EXPECT_FALSE(sound->IsSoundPlaying("sound/first.wav"));
}

TEST_F(SoundManagerTest, TheScenesAmbientSourcesTakeTheEffectsVolume) {
  engine::GameObject* audio = engine::GameObject::Create("Audio");
  engine::GameObject* child = engine::GameObject::Create("wind");
  child->transform()->SetParent(audio->transform(), false);
  engine::AudioSource* a = child->AddComponent<engine::AudioSource>();
  engine::AudioSource* outside = engine::GameObject::Create("other")->AddComponent<engine::AudioSource>();
  sound->set_SFXVolume(0.3f);
  sound->OnChangeScene();
  EXPECT_FLOAT_EQ(a->volume, 0.3f);
  EXPECT_FLOAT_EQ(outside->volume, 1);
}

}  // namespace
