/*
 * Turns script and engine calls on a source into voices of the shared mixer, and supplies the
 * cleaned volume, pitch, blend and distance values. The source itself keeps just its settings, a
 * pause flag and the position for the next start; while its own voice exists, the play position
 * lives in that voice. Calls that merely read or end voices look the mixer up with Find and accept
 * null, while starting a sound uses Get, which creates it.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/log/Log.h"

namespace engine {

namespace {
// NaN fails isfinite, so it becomes 0 like infinities and negative numbers.
float Sane(float v) { return std::isfinite(v) && v > 0 ? v : 0; }

// A missing clip is reported for PlayOneShot but passed over silently for Play. The view compares
// the text of call, where a plain == on the pointer would compare addresses.
bool Playable(const AudioSource& s, const AudioClip* clip, const char* call) {
  if (!clip) {
    if (std::string_view(call) == "PlayOneShot")
      LogWarning("AudioSource '" + s.gameObject()->name() + "': PlayOneShot was called without a clip");
    return false;
  }
  if (!s.isActiveAndEnabled()) {
    LogWarning("AudioSource '" + s.gameObject()->name() + "': " + call +
               " on a disabled source or an inactive object plays nothing");
    return false;
  }
  return clip->length() > 0;  // a clip whose header gave no samples plays nothing
}
}  // namespace

// Runs on each enable, so a source switched off and on again plays afresh when playOnAwake is set.
void AudioSource::OnEnable() {
  if (playOnAwake && clip()) Play();
}

void AudioSource::OnDisable() {
  if (AudioMixer* m = AudioMixer::Find()) m->EndVoices(*this, true);
  paused_ = false;
}

void AudioSource::SetCustomCurve(AudioSourceCurveType type, const AnimationCurve& curve) {
  switch (type) {
    case AudioSourceCurveType::CustomRolloff: rolloffCurve_ = curve; break;
    case AudioSourceCurveType::SpatialBlend: spatialBlendCurve_ = curve; break;
    case AudioSourceCurveType::ReverbZoneMix: reverbZoneMixCurve_ = curve; break;
    case AudioSourceCurveType::Spread: spreadCurve_ = curve; break;
  }
}

AnimationCurve AudioSource::GetCustomCurve(AudioSourceCurveType type) const {
  switch (type) {
    case AudioSourceCurveType::CustomRolloff: return rolloffCurve_;
    case AudioSourceCurveType::SpatialBlend: return spatialBlendCurve_;
    case AudioSourceCurveType::ReverbZoneMix: return reverbZoneMixCurve_;
    case AudioSourceCurveType::Spread: return spreadCurve_;
  }
  // Reached only by a value outside the enumerators, which gives an empty curve.
  return {};
}

float AudioSource::time() const {
  AudioMixer* m = AudioMixer::Find();
  const AudioMixer::Voice* v = m ? m->MainVoice(*this) : nullptr;
  return static_cast<float>(v ? v->position : startTime_);
}

void AudioSource::set_time(float seconds) {
  const AudioClip* c = clip();
  const double length = c ? c->length() : 0;
  // Checked for finiteness first, because clamp would let NaN through. Without a clip the length
  // is 0, so the position is 0; 12 seconds on a 10-second clip becomes 10.
  const double at = std::isfinite(seconds) ? std::clamp(static_cast<double>(seconds), 0.0, length) : 0.0;
  AudioMixer* m = AudioMixer::Find();
  if (AudioMixer::Voice* v = m ? m->MainVoice(*this) : nullptr) {
    // The voice has its own length, which can differ from the current clip's once set_clip has
    // been called during play.
    v->position = std::min(at, v->length);
  } else {
    startTime_ = at;
  }
}

int AudioSource::timeSamples() const {
  const AudioClip* c = clip();
  return c ? static_cast<int>(std::floor(static_cast<double>(time()) * c->frequency() + 1e-6)) : 0;
}

void AudioSource::set_timeSamples(int samples) {
  const AudioClip* c = clip();
  if (c && c->frequency() > 0) set_time(static_cast<float>(static_cast<double>(samples) / c->frequency()));
}

bool AudioSource::isPlaying() const {
  const AudioMixer* m = AudioMixer::Find();
  // The pause flag is tested as well because Pause leaves the voices in the mixer.
  return !paused_ && m && m->HasVoice(*this);
}

void AudioSource::PlayDelayed(float seconds) {
  AudioClip* c = clip();
  AudioMixer* m = AudioMixer::Find();
  // Ends the source's own voice but lets its one-shots ring on, so repeated Play calls restart the
  // clip instead of layering it.
  if (m) m->EndVoices(*this, false);
  paused_ = false;
  // The stored start is used up before the Playable check, so even a refused call clears it. After
  // set_time(3) on an idle source, the next Play starts at 3 seconds and the one after it at 0.
  const double start = startTime_;
  startTime_ = 0;
  if (!Playable(*this, c, "Play")) return;
  AudioMixer::Get().Begin(*this, *c, seconds, start, 1, false);
}

void AudioSource::PlayOneShot(AudioClip* c, float volumeScale) {
  if (!Playable(*this, c, "PlayOneShot")) return;
  AudioMixer& m = AudioMixer::Get();
  // Room is made before Begin, so the 33rd one-shot replaces the oldest and the count stays at 32.
  // The warning appears once per source, not once per sound.
  if (m.OneShotCount(*this) >= kMaxOneShots) {
    if (!capReported_) {
      capReported_ = true;
      LogWarning("AudioSource '" + gameObject()->name() + "': " + std::to_string(kMaxOneShots) +
                 " one-shots are playing at once; the oldest ends for each new one");
    }
    m.EndOldestOneShot(*this);
  }
  m.Begin(*this, *c, 0, 0, volumeScale, true);
}

// Unlike a new Play, this ends the one-shots too and forgets any start position set beforehand.
void AudioSource::Stop() {
  if (AudioMixer* m = AudioMixer::Find()) m->EndVoices(*this, true);
  paused_ = false;
  startTime_ = 0;
}

void AudioSource::Pause() { paused_ = true; }
void AudioSource::UnPause() { paused_ = false; }

float AudioSource::EffectiveVolume() const { return Sane(volume); }
float AudioSource::EffectivePitch() const { return Sane(pitch); }
float AudioSource::EffectiveBlend() const { return std::min(Sane(spatialBlend), 1.0f); }

// Distances are capped at the maximum, so the fade stops there. With a min of 1, Logarithmic gives
// 1 / 4 = 0.25 at distance 4, and with a max of 500 it stays at 0.002 from there on.
float AudioSource::Attenuation(float distance) const {
  const float hi = Sane(maxDistance);
  const float lo = std::min(Sane(minDistance), hi);  // a min above the max counts as the max
  const float d = std::min(Sane(distance), hi);
  float a = 1;
  switch (rolloffMode) {
    case AudioRolloffMode::Logarithmic: {
      const float denom = std::max(d, lo);
      // denom is 0 only when both the distance and the min are 0, which counts as full volume.
      a = denom > 0 ? lo / denom : 1;
      break;
    }
    case AudioRolloffMode::Linear:
      // With min 10 and max 110, distance 60 gives 1 - 50 / 100 = 0.5. Equal limits would divide
      // by zero, so they mean no fade.
      a = hi > lo ? std::clamp(1 - (d - lo) / (hi - lo), 0.0f, 1.0f) : 1;
      break;
    case AudioRolloffMode::Custom:
      a = Sane(rolloffCurve_.Evaluate(hi > 0 ? std::clamp(d / hi, 0.0f, 1.0f) : 0));
      break;
  }
  return Sane(a);
}

// The Variant(1.0f) given for PlayOneShot repeats the C++ default of volumeScale; change the two
// together.
void ReflectAudioSource() {
  constexpr uint32_t kSer = Serialized | LuaRead | LuaWrite;
  ReflectEnum<AudioRolloffMode>("AudioRolloffMode", {{"Logarithmic", AudioRolloffMode::Logarithmic},
                                                     {"Linear", AudioRolloffMode::Linear},
                                                     {"Custom", AudioRolloffMode::Custom}});
  ReflectEnum<AudioSourceCurveType>("AudioSourceCurveType",
                                    {{"CustomRolloff", AudioSourceCurveType::CustomRolloff},
                                     {"SpatialBlend", AudioSourceCurveType::SpatialBlend},
                                     {"ReverbZoneMix", AudioSourceCurveType::ReverbZoneMix},
                                     {"Spread", AudioSourceCurveType::Spread}});
  // Curves have no script value kind yet: SetCustomCurve and GetCustomCurve are native only.
  Reflect<AudioSource>()
      .Prop("clip", &AudioSource::clip, &AudioSource::set_clip, kSer)
      .Field("volume", &AudioSource::volume)
      .Field("pitch", &AudioSource::pitch)
      .Field("loop", &AudioSource::loop)
      .Field("mute", &AudioSource::mute)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("spatialBlend", &AudioSource::spatialBlend)
      .Field("rolloffMode", &AudioSource::rolloffMode)
      .Field("minDistance", &AudioSource::minDistance)
      .Field("maxDistance", &AudioSource::maxDistance)
      .Field("priority", &AudioSource::priority)
      .Field("ignoreListenerVolume", &AudioSource::ignoreListenerVolume)
      .Prop("time", &AudioSource::time, &AudioSource::set_time)
      .Prop("timeSamples", &AudioSource::timeSamples, &AudioSource::set_timeSamples)
      .Prop("isPlaying", &AudioSource::isPlaying)
      .Method("Play", [](AudioSource& s) { s.Play(); })
      .Method("PlayDelayed", &AudioSource::PlayDelayed)
      .Method("PlayOneShot", &AudioSource::PlayOneShot, {Variant(1.0f)})
      .Method("Stop", &AudioSource::Stop)
      .Method("Pause", &AudioSource::Pause)
      .Method("UnPause", &AudioSource::UnPause);
}

}  // namespace engine
