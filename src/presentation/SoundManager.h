#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ClassInfo.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/AnimationCurve.h"

namespace toolkit {
class UIRoot;
}

// The category of a skill sound, which decides its limit.
enum class SoundType : int32_t {
  Unknown = -1,
  MainPlayerSkill = 0,
  PlayerSkill = 1,
  BossSkill = 2,
  MosterSkill = 3,
  SkillHit = 4,
  MaxNum = 5,
};

// The game's sounds that no role carries: the background music with its fades (the old track
// fades out, then the new one fades in), two-dimensional one-shots started by name, the four
// volume levels, the scene's ambient sources, the shared roll-off of three-dimensional sources and
// how many skill sounds of each category may run at once. One per engine, made on first use.
class SoundManager {
  MM_SHARED(SoundManager)

 public:
  enum class EPlayState : int32_t { EPS_None = 0, EPS_Playing = 1, EPS_FadeOut = 2, EPS_FadeIn = 3 };
  struct SoundTimer {
    int32_t nIndex = 0;
    float fTimer = 0;  // seconds left
  };
  struct tagMusic {
    engine::Ref<engine::AudioClip> ac;
    float duration = 0;
  };
  // A one-shot started and not yet swept or stopped.
  struct SoundEntry {
    std::string name;
    engine::Ref<engine::GameObject> obj;
    bool loadFailed = false;  // its clip did not load: it goes at the next sweep
  };

  static constexpr float SoundTransDurationSecond = 2;
  static constexpr float kSweepSeconds = 10;
  static constexpr float kLongestTimer = 10;
  static constexpr float kUiVolumeShare = 0.8f;
  static constexpr float kBgmVolumeShare = 0.8f;
  static constexpr int kCategories = 5;

  static const std::shared_ptr<SoundManager>& Instance();

  EPlayState mPlayState = EPlayState::EPS_None;
  engine::Ref<toolkit::UIRoot> mUIRoot;
  engine::Ref<engine::GameObject> mObjectBGM;
  engine::Ref<engine::AudioSource> mAudioSrc;
  bool mSoundOpen = true;
  std::string curMusicName;
  std::string curPlayingMuiscName;
  std::string lastMuiscName;
  std::vector<SoundEntry> soundList;
  float updateSoundTime = std::numeric_limits<float>::lowest();
  std::string lastPlaySoundName;
  std::optional<engine::AnimationCurve> AudioCurve;
  float soundDefaultDist = 50;
  std::vector<std::vector<SoundTimer>> mSoundLimitTimer;
  int32_t mSoundTimerIndex = 0;
  float m_bgmVolume = 0.5f;
  float m_sfxVolume = 0.8f;
  float m_uiVolume = 0.4f;
  tagMusic mMusicCache;
  float mCurDuration = 0, mCurVol = 0, mTarVol = 0, mDeltaVol = 0, mEscapeTime = 0;
  // Skill sounds refused by AddSoundTimer so far (the run summary's figure).
  int32_t RefusedTimers = 0;

  // The music object under the UI root and the five empty limit lists.
  void Init();
  // The shared roll-off curve and distance from the constants "SoundCurveKey" and "SoundMaxDist".
  void InitSoundDefault();
  // Gives a three-dimensional source the shared distance and roll-off.
  void SetSoundDefaultParam(engine::AudioSource& source) const;
  void OnChangeScene() { SetSceneAudioVolume(); }
  // Every source below the scene object "Audio" takes the effects volume.
  void SetSceneAudioVolume();
  // Once a frame: the limit timers, the sweep of finished one-shots (every 10 s), the music fade.
  void Update();

  void PlaySound(const std::string& name);
  void PlaySoundUseSfxVolume(const std::string& name);
  void PlayMutexSound(const std::string& name);
  void StopSound(const std::string& name);
  bool IsSoundPlaying(const std::string& name) const;
  void StopAllSound();
  void SoundOpen(bool st) { mSoundOpen = st; }

  void PlayMusic(const std::string& name);
  void StopMusic(float duration);
  void RePlayLastMusic();

  bool CheckCountLimit(SoundType eType) const;
  int32_t AddSoundTimer(SoundType eType, float fTime);

  float AllVolume() const;
  void set_AllVolume(float v);
  float BGMVolume() const { return m_bgmVolume; }
  void set_BGMVolume(float v);
  float SFXVolume() const { return m_sfxVolume; }
  void set_SFXVolume(float v);
  float UIVolume() const { return m_uiVolume / kUiVolumeShare; }
  void set_UIVolume(float v);

 private:
  enum class OneShot { Ui, Sfx, Mutex };
  void StartOneShot(const std::string& name, OneShot kind);
  void OnOneShotLoaded(const std::string& name, const engine::Ref<engine::GameObject>& obj, OneShot kind,
                       engine::Object* asset);
  void OnMusicLoaded(const std::string& name, engine::Object* asset);
  // Stops and releases the entry's object; the entry stays for the caller to remove.
  static void Release(SoundEntry& entry);
  void StartFade(float duration, float from, float to);
  void StepFade(float dt);
  void StartWaitingClip();
  const std::vector<SoundTimer>* Timers(SoundType eType) const;
  int32_t LimitOf(SoundType eType) const;
};

void ReflectSoundManager();
