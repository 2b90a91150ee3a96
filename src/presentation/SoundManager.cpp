/*
 * Plays one background track with fades, plays short sounds on objects of their own, and counts
 * timed slots per skill sound category. A one-shot gets its object and list entry at once and its
 * clip when the load returns; music is loaded first and then goes through a state machine that
 * fades the old clip out before the new one starts. Init makes the music source, and Update must
 * then run every frame, as it drives the timers, the removal of ended sounds and the fades. Load
 * callbacks hold a weak pointer and do nothing once the manager is gone.
 */
#include "presentation/SoundManager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "core/ConstConfig.h"
#include "core/LogManager.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "presentation/SoundConfig.h"
#include "resource/ResourceManager.h"
#include "toolkit/UIRoot.h"

namespace {

// One manager per engine, made by the first call of Instance().
engine::PerEngine<std::shared_ptr<SoundManager>> instance;

// One-shot names are stored and compared in lower case. The lambda takes unsigned char because
// tolower is undefined for negative char values.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// A whole float, or nothing.
std::optional<float> ParseFloat(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  float v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars stops at the first character it can't use, so without the end test "1.5x" would
  // pass as 1.5.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// Empty parts are kept: "a||b" gives three views and an empty text gives one empty view. The views
// point into `text`, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t from = 0;;) {
    const std::size_t at = text.find(separator, from);
    parts.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return parts;
    from = at + 1;
  }
}

// Accepts null, so callers can pass an empty cache without a test.
void UnloadClip(engine::AudioClip* clip) {
  if (clip) engine::Resources::UnloadAsset(clip);
}

}  // namespace

const std::shared_ptr<SoundManager>& SoundManager::Instance() {
  std::shared_ptr<SoundManager>& s = instance.value();
  if (!s) s = std::make_shared<SoundManager>();
  return s;
}

void SoundManager::Init() {
  if (engine::GameObject* root = engine::GameObject::Find("UIRoot")) mUIRoot = root->GetComponent<toolkit::UIRoot>();
  // A second Init keeps the music object it made.
  if (!mObjectBGM) {
    mObjectBGM = engine::GameObject::Create("music_bgm");
    // Under UIRoot the object shares that object's life; without one it has to be kept across
    // scene loads by itself.
    if (mUIRoot) mObjectBGM->transform()->SetParent(mUIRoot->transform(), false);
    else engine::Object::DontDestroyOnLoad(mObjectBGM.get());
    engine::AudioSource* source = mObjectBGM->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    // Zero makes it a 2D sound, equally loud at any distance from the listener.
    source->spatialBlend = 0;
    mAudioSrc = source;
  }
  mPlayState = EPlayState::EPS_None;
  // One list per category, indexed by the SoundType value. A repeated Init drops the timers still
  // running.
  mSoundLimitTimer.assign(kCategories, {});
}

// "SoundCurveKey" holds time;value pairs separated by '|': "0;1|1;0" gives the keys (0, 1) and (1,
// 0). A piece without exactly two parts is skipped silently, while a pair that isn't numeric is
// skipped and named in one warning at the end.
void SoundManager::InitSoundDefault() {
  const ConstConfig* constants = ConstConfig::Instance.get();
  const std::string curve = constants ? constants->GetValue("SoundCurveKey") : std::string();
  std::vector<engine::Keyframe> keys;
  std::string unreadable;
  if (!curve.empty()) {
    for (std::string_view pair : Split(curve, '|')) {
      const std::vector<std::string_view> parts = Split(pair, ';');
      if (parts.size() != 2) continue;
      const std::optional<float> time = ParseFloat(parts[0]), value = ParseFloat(parts[1]);
      if (!time || !value) {
        unreadable += (unreadable.empty() ? "\"" : ", \"") + std::string(pair) + "\"";
        continue;
      }
      keys.emplace_back(*time, *value);
    }
  }
  if (!unreadable.empty())
    LogManager::LogWarning("SoundManager: \"SoundCurveKey\" pairs that are not numbers were skipped: " + unreadable);
  AudioCurve = engine::AnimationCurve(std::move(keys));
  const std::string dist = constants ? constants->GetValue("SoundMaxDist") : std::string();
  // from_chars also reads "inf" and "nan", hence the finite test. A value that fails leaves the
  // earlier distance in place.
  if (const std::optional<float> d = ParseFloat(dist); d && std::isfinite(*d) && *d > 0) soundDefaultDist = *d;
}

void SoundManager::SetSoundDefaultParam(engine::AudioSource& source) const {
  source.maxDistance = soundDefaultDist;
  source.rolloffMode = engine::AudioRolloffMode::Custom;
  // Before InitSoundDefault has run there is no curve, and only the distance and the mode are set.
  if (AudioCurve) source.SetCustomCurve(engine::AudioSourceCurveType::CustomRolloff, *AudioCurve);
}

void SoundManager::SetSceneAudioVolume() {
  engine::GameObject* audio = engine::GameObject::Find("Audio");
  if (!audio) return;
  // The true takes in inactive children, so they have the right volume when they are switched on
  // later.
  for (engine::AudioSource* source : audio->GetComponentsInChildren<engine::AudioSource>(true)) source->volume = m_sfxVolume;
}

// ---- the per-frame step ----

void SoundManager::Update() {
  const float dt = engine::Time::deltaTime();
  // A slot is freed when its time runs out, not when its sound ends.
  for (std::vector<SoundTimer>& timers : mSoundLimitTimer) {
    for (SoundTimer& t : timers) t.fTimer -= dt;
    std::erase_if(timers, [](const SoundTimer& t) { return t.fTimer <= 0; });
  }

  const float now = engine::Time::time();
  if (now > updateSoundTime) {
    updateSoundTime = now + kSweepSeconds;
    // Goes backwards so that an erase doesn't shift the entries still to be visited.
    for (std::size_t i = soundList.size(); i-- > 0;) {
      SoundEntry& entry = soundList[i];
      engine::GameObject* obj = entry.obj.get();
      engine::AudioSource* source = obj ? obj->GetComponent<engine::AudioSource>() : nullptr;
      // A source without a clip is still waiting for its load, so silence alone doesn't count as
      // finished.
      const bool finished = source && source->clip() && !source->isPlaying();
      // A clip that never loaded would keep its silent entry and object for good.
      if (!finished && !entry.loadFailed) continue;
      Release(entry);
      soundList.erase(soundList.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }

  StepFade(dt);
}

// Moves the volume one step along the line set by StartFade, or acts once the time is up. A
// finished fade-in only changes the state to EPS_Playing; a finished fade-out unloads the old clip
// and starts the waiting one. Each step returns, so the end is handled on the call after the last
// step.
void SoundManager::StepFade(float dt) {
  if (mPlayState != EPlayState::EPS_FadeIn && mPlayState != EPlayState::EPS_FadeOut) return;
  if (mEscapeTime < mCurDuration) {
    mEscapeTime += dt;
    // Fading from 0.8 to 0 over 2 s, the volume at 0.5 s is 0.8 + 0.5 * -0.8 / 2 = 0.6. A duration
    // of 0 fails the test above and doesn't reach this division.
    const float v = mCurVol + mEscapeTime * mDeltaVol / mCurDuration;
    // The last step can run past the duration; the clamp then keeps the volume between 0 and the
    // louder end of the fade.
    if (mAudioSrc) mAudioSrc->volume = std::clamp(v, 0.0f, std::max(mCurVol, mTarVol));
    return;
  }
  if (mPlayState == EPlayState::EPS_FadeIn) {
    mPlayState = EPlayState::EPS_Playing;
    return;
  }
  if (mAudioSrc && mAudioSrc->clip()) {
    UnloadClip(mAudioSrc->clip());
    mAudioSrc->set_clip(nullptr);
  }
  // StopMusic leaves no waiting clip, so the music ends here.
  if (!mMusicCache.ac) {
    mMusicCache = {};
    mPlayState = EPlayState::EPS_None;
    return;
  }
  StartWaitingClip();
}

void SoundManager::StartWaitingClip() {
  if (mAudioSrc) {
    mAudioSrc->set_clip(mMusicCache.ac.get());
    // Silent before Play, so the track isn't heard at its old volume before the fade-in begins.
    mAudioSrc->volume = 0;
    mAudioSrc->loop = true;
    mAudioSrc->Play();
  }
  // Cleared without unloading, because the source uses the clip now.
  mMusicCache = {};
  StartFade(SoundTransDurationSecond, 0, m_bgmVolume);
  mPlayState = EPlayState::EPS_FadeIn;
}

// Only records the line. StepFade follows it once the caller has also set a fading state.
void SoundManager::StartFade(float duration, float from, float to) {
  mCurDuration = duration;
  mCurVol = from;
  mTarVol = to;
  mDeltaVol = to - from;
  mEscapeTime = 0;
}

// ---- one-shots ----

void SoundManager::PlaySound(const std::string& name) { StartOneShot(name, OneShot::Ui); }
void SoundManager::PlaySoundUseSfxVolume(const std::string& name) { StartOneShot(name, OneShot::Sfx); }
void SoundManager::PlayMutexSound(const std::string& name) { StartOneShot(name, OneShot::Mutex); }

void SoundManager::StartOneShot(const std::string& given, OneShot kind) {
  if (given.empty() || !mSoundOpen) return;
  // StopSound goes by name, so ordinary one-shots of the same name end too.
  if (kind == OneShot::Mutex && !lastPlaySoundName.empty()) StopSound(lastPlaySoundName);
  const std::string name = Lower(given);
  if (kind == OneShot::Mutex) lastPlaySoundName = name;
  engine::GameObject* go = engine::GameObject::Create("");
  engine::Object::DontDestroyOnLoad(go);
  engine::AudioSource* source = go->AddComponent<engine::AudioSource>();
  source->playOnAwake = false;
  source->spatialBlend = 0;
  source->loop = false;
  // Read once here; a later volume change doesn't reach a sound that has already been started.
  source->volume = kind == OneShot::Ui ? m_uiVolume : m_sfxVolume;
  engine::Ref<engine::GameObject> obj(go);
  // Listed before the load begins, so StopSound and IsSoundPlaying find the sound while its clip
  // is still on the way.
  soundList.push_back({name, obj, false});
  ResourceManager* rm = ResourceManager::Instance.get();
  if (!rm) {
    // Lets the next sweep in Update remove the entry and its object.
    soundList.back().loadFailed = true;
    return;
  }
  std::weak_ptr<SoundManager> self = Instance();
  rm->Load(name, LoadCachType::None, LoadModelType::Other, false, engine::Variant(),
           AsyncLoadCallBack([self, name, obj, kind](engine::Variant, engine::Object* asset) {
             if (std::shared_ptr<SoundManager> s = self.lock()) s->OnOneShotLoaded(name, obj, kind, asset);
           }));
}

void SoundManager::OnOneShotLoaded(const std::string& name, const engine::Ref<engine::GameObject>& obj, OneShot kind,
                                   engine::Object* asset) {
  auto* clip = asset ? asset->As<engine::AudioClip>() : nullptr;
  if (!clip) {
    LogManager::LogWarning("SoundManager: no sound \"" + name + "\"");
    // Matched by object and not by name, since several entries can share a name.
    for (SoundEntry& entry : soundList)
      if (entry.obj == obj) entry.loadFailed = true;
    return;
  }
  engine::GameObject* go = obj.get();
  engine::AudioSource* source = go ? go->GetComponent<engine::AudioSource>() : nullptr;
  // StopSound may have destroyed the object during the load. The clip then has no source to go to
  // and is unloaded.
  if (!source) {
    UnloadClip(clip);
    return;
  }
  source->set_clip(clip);
  // An exclusive sound starts only if it is still the last one asked for; otherwise it stays
  // silent and the sweep removes it.
  if (kind != OneShot::Mutex || lastPlaySoundName == name) source->Play();
}

// Takes the clip off the source before unloading it, so the source doesn't point at an unloaded
// clip. Removing the list entry is left to the caller.
void SoundManager::Release(SoundEntry& entry) {
  engine::GameObject* go = entry.obj.get();
  if (!go) return;
  if (engine::AudioSource* source = go->GetComponent<engine::AudioSource>()) {
    if (source->isPlaying()) source->Stop();
    if (engine::AudioClip* clip = source->clip()) {
      source->set_clip(nullptr);
      UnloadClip(clip);
    }
  }
  engine::Object::DestroyImmediate(go);
}

void SoundManager::StopSound(const std::string& given) {
  const std::string name = Lower(given);
  for (std::size_t i = soundList.size(); i-- > 0;) {
    if (soundList[i].name != name) continue;
    Release(soundList[i]);
    soundList.erase(soundList.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Asks the list and not the source, so the answer is also true while the clip is loading and
// between the sound's end and the next sweep.
bool SoundManager::IsSoundPlaying(const std::string& given) const {
  const std::string name = Lower(given);
  return std::any_of(soundList.begin(), soundList.end(), [&](const SoundEntry& e) { return e.name == name; });
}

void SoundManager::StopAllSound() {
  for (std::size_t i = soundList.size(); i-- > 0;) Release(soundList[i]);
  soundList.clear();
  // The music itself isn't stopped here, but with the name cleared a PlayMusic call for the same
  // track is no longer ignored.
  curMusicName.clear();
}

// ---- music ----

void SoundManager::PlayMusic(const std::string& name) {
  // Compares with the last requested name, so a repeat during the load is ignored too. Unlike
  // one-shot names, case counts here.
  if (name == curMusicName) return;
  if (ResourceManager* rm = ResourceManager::Instance.get()) {
    std::weak_ptr<SoundManager> self = Instance();
    rm->Load(name, LoadCachType::None, LoadModelType::Other, false, engine::Variant(),
             AsyncLoadCallBack([self, name](engine::Variant, engine::Object* asset) {
               if (std::shared_ptr<SoundManager> s = self.lock()) s->OnMusicLoaded(name, asset);
             }));
  }
  // Both names change at the request; curPlayingMuiscName follows only when the clip has arrived.
  lastMuiscName = curMusicName;
  curMusicName = name;
}

void SoundManager::OnMusicLoaded(const std::string& name, engine::Object* asset) {
  auto* clip = asset ? asset->As<engine::AudioClip>() : nullptr;
  if (!clip) {
    LogManager::LogWarning("SoundManager: no music \"" + name + "\"");
    return;
  }
  curPlayingMuiscName = name;
  // From silence the clip starts at once. Over a sounding track it waits in the cache while that
  // track fades out. During a fade-out it only replaces the waiting clip, and the running fade
  // keeps its course.
  switch (mPlayState) {
    case EPlayState::EPS_None:
      mMusicCache = {clip, SoundTransDurationSecond};
      StartWaitingClip();
      break;
    case EPlayState::EPS_Playing:
    case EPlayState::EPS_FadeIn:
      UnloadClip(mMusicCache.ac.get());
      mMusicCache = {clip, SoundTransDurationSecond};
      // Starts from the volume heard now, so a track caught at 0.3 in its fade-in goes down from
      // 0.3 without a jump.
      StartFade(SoundTransDurationSecond, mAudioSrc ? mAudioSrc->volume : 0, 0);
      mPlayState = EPlayState::EPS_FadeOut;
      break;
    case EPlayState::EPS_FadeOut:
      // The replaced clip was still waiting and isn't on the source, so it is unloaded before the
      // cache is overwritten.
      UnloadClip(mMusicCache.ac.get());
      mMusicCache = {clip, SoundTransDurationSecond};
      break;
  }
}

// The cache is empty while a track plays or fades in, so the fade started here ends in EPS_None.
// During a fade-out the running fade keeps its own length and `duration` isn't used.
void SoundManager::StopMusic(float duration) {
  switch (mPlayState) {
    case EPlayState::EPS_Playing:
    case EPlayState::EPS_FadeIn:
      StartFade(duration, mAudioSrc ? mAudioSrc->volume : 0, 0);
      mPlayState = EPlayState::EPS_FadeOut;
      break;
    case EPlayState::EPS_FadeOut:
      // The waiting clip would never be heard now.
      UnloadClip(mMusicCache.ac.get());
      mMusicCache = {};
      break;
    case EPlayState::EPS_None:
      break;
  }
}

void SoundManager::RePlayLastMusic() {
  // PlayMusic swaps the two names, so a second call goes back to the track before the first.
  if (!lastMuiscName.empty()) PlayMusic(lastMuiscName);
}

// ---- skill sound limits ----

const std::vector<SoundManager::SoundTimer>* SoundManager::Timers(SoundType eType) const {
  const int32_t t = static_cast<int32_t>(eType);
  // Covers values outside the categories and a table that Init hasn't filled yet.
  if (t < 0 || t >= kCategories || static_cast<std::size_t>(t) >= mSoundLimitTimer.size()) return nullptr;
  return &mSoundLimitTimer[static_cast<std::size_t>(t)];
}

int32_t SoundManager::LimitOf(SoundType eType) const {
  const SoundConfig* config = SoundConfig::Instance.get();
  const std::shared_ptr<SoundConfigTab> row = config ? config->GetTab(static_cast<int32_t>(eType)) : nullptr;
  // -1 means the category has no row, which CheckCountLimit takes as refused and not as unlimited.
  return row ? row->limitCount : -1;
}

bool SoundManager::CheckCountLimit(SoundType eType) const {
  const std::vector<SoundTimer>* timers = Timers(eType);
  const int32_t limit = timers ? LimitOf(eType) : -1;
  // With a limit of 3, two running timers leave room for one more and three don't; a limit of 0
  // refuses every sound.
  return limit >= 0 && static_cast<int32_t>(timers->size()) < limit;
}

// Returns the new timer's number, or 0 when the category is full or has no limit row.
int32_t SoundManager::AddSoundTimer(SoundType eType, float fTime) {
  if (!CheckCountLimit(eType)) {
    ++RefusedTimers;
    return 0;
  }
  ++mSoundTimerIndex;
  // The index is valid because CheckCountLimit has passed. Longer times are cut to kLongestTimer,
  // so a slot can't be held beyond it.
  mSoundLimitTimer[static_cast<std::size_t>(eType)].push_back({mSoundTimerIndex, std::min(fTime, kLongestTimer)});
  return mSoundTimerIndex;
}

// ---- volumes ----

float SoundManager::AllVolume() const { return engine::AudioListener::volume(); }
// The overall volume lives in the listener and has no copy here.
void SoundManager::set_AllVolume(float v) { engine::AudioListener::set_volume(Clamp01(v)); }

void SoundManager::set_BGMVolume(float v) {
  m_bgmVolume = Clamp01(v);
  if (mObjectBGM && mAudioSrc) mAudioSrc->volume = m_bgmVolume * kBgmVolumeShare;
}

void SoundManager::set_SFXVolume(float v) { m_sfxVolume = Clamp01(v); }
// The share is already in the stored value, so StartOneShot uses it as it is.
void SoundManager::set_UIVolume(float v) { m_uiVolume = Clamp01(v) * kUiVolumeShare; }

void ReflectSoundManager() {
  using engine::LuaRead;
  using engine::LuaWrite;
  using M = SoundManager;
  using T = SoundType;
  engine::ReflectEnum<T>("SoundType", {{"Unknown", T::Unknown},
                                       {"MainPlayerSkill", T::MainPlayerSkill},
                                       {"PlayerSkill", T::PlayerSkill},
                                       {"BossSkill", T::BossSkill},
                                       {"MosterSkill", T::MosterSkill},
                                       {"SkillHit", T::SkillHit},
                                       {"MaxNum", T::MaxNum}});
  using S = M::EPlayState;
  // Scripts look members up by these strings, so their spelling has to stay as it is. Fields
  // marked LuaRead alone can't be set from a script. SetSoundDefaultParam is wrapped because it
  // takes a reference, and the wrapper ignores null.
  engine::Reflect<M>()
      .Enum<S>("EPlayState", {{"EPS_None", S::EPS_None},
                              {"EPS_Playing", S::EPS_Playing},
                              {"EPS_FadeOut", S::EPS_FadeOut},
                              {"EPS_FadeIn", S::EPS_FadeIn}})
      .StaticProp("Instance", [] { return M::Instance(); })
      .Field("curMusicName", &M::curMusicName, LuaRead | LuaWrite)
      .Field("curPlayingMuiscName", &M::curPlayingMuiscName, LuaRead)
      .Field("lastMuiscName", &M::lastMuiscName, LuaRead)
      .Field("mPlayState", &M::mPlayState, LuaRead)
      .Field("soundDefaultDist", &M::soundDefaultDist, LuaRead)
      .Prop("AllVolume", &M::AllVolume, &M::set_AllVolume)
      .Prop("BGMVolume", &M::BGMVolume, &M::set_BGMVolume)
      .Prop("SFXVolume", &M::SFXVolume, &M::set_SFXVolume)
      .Prop("UIVolume", &M::UIVolume, &M::set_UIVolume)
      .Method("Init", &M::Init)
      .Method("InitSoundDefault", &M::InitSoundDefault)
      .Method("SetSoundDefaultParam", [](M& m, engine::AudioSource* s) { if (s) m.SetSoundDefaultParam(*s); })
      .Method("OnChangeScene", &M::OnChangeScene)
      .Method("SetSceneAudioVolume", &M::SetSceneAudioVolume)
      .Method("Update", &M::Update)
      .Method("PlaySound", &M::PlaySound)
      .Method("PlaySoundUseSfxVolume", &M::PlaySoundUseSfxVolume)
      .Method("PlayMutexSound", &M::PlayMutexSound)
      .Method("StopSound", &M::StopSound)
      .Method("IsSoundPlaying", &M::IsSoundPlaying)
      .Method("StopAllSound", &M::StopAllSound)
      .Method("SoundOpen", &M::SoundOpen)
      .Method("PlayMusic", &M::PlayMusic)
      .Method("StopMusic", &M::StopMusic)
      .Method("RePlayLastMusic", &M::RePlayLastMusic)
      .Method("CheckCountLimit", &M::CheckCountLimit)
      .Method("AddSoundTimer", &M::AddSoundTimer);
}
