#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/AnimationCurve.h"

namespace engine {

class AudioClip;

// How a 3D source fades with its distance to the listener (the engine's numeric values).
enum class AudioRolloffMode { Logarithmic = 0, Linear = 1, Custom = 2 };
// The curves a source may carry; only the roll-off curve feeds the volume.
enum class AudioSourceCurveType { CustomRolloff = 0, SpatialBlend = 1, ReverbZoneMix = 2, Spread = 3 };

// A sound emitter on an object. Playing makes voices in the engine's mixer (src/engine/audio/Audio.h):
// one for the source's own clip and one for each one-shot. Deactivating the object or disabling
// the source ends them. Values are kept as set; the mixer reads them through the Effective*
// helpers, so a NaN or negative volume or pitch counts as 0.
class AudioSource : public Behaviour {
  MM_OBJECT(AudioSource, Behaviour)
 public:
  static constexpr int kMaxOneShots = 32;

  AudioSource() = default;

  void OnEnable() override;
  void OnDisable() override;

  AudioClip* clip() const { return clip_.get(); }
  void set_clip(AudioClip* c) { clip_ = c; }

  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool mute = false;
  bool playOnAwake = true;
  float spatialBlend = 0;  // 0: 2D, 1: 3D
  AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
  float minDistance = 1;
  float maxDistance = 500;
  int priority = 128;
  bool ignoreListenerVolume = false;

  void SetCustomCurve(AudioSourceCurveType type, const AnimationCurve& curve);
  AnimationCurve GetCustomCurve(AudioSourceCurveType type) const;
  const AnimationCurve& rolloffCurve() const { return rolloffCurve_; }

  // The play position of the source's own clip, in seconds and in samples; setting it moves a
  // playing voice or sets where the next Play starts.
  float time() const;
  void set_time(float seconds);
  int timeSamples() const;
  void set_timeSamples(int samples);
  // The source's own clip or a one-shot is playing (a paused source is not).
  bool isPlaying() const;

  void Play() { PlayDelayed(0); }
  void PlayDelayed(float seconds);
  // A voice of its own for `clip`, at volume × volumeScale; the oldest one-shot of the source
  // ends when it already has kMaxOneShots.
  void PlayOneShot(AudioClip* clip, float volumeScale = 1);
  void Stop();
  void Pause();
  void UnPause();
  bool paused() const { return paused_; }

  // What the mixer uses: NaN or negative values count as 0, blend within [0, 1], distances
  // never negative and min never above max.
  float EffectiveVolume() const;
  float EffectivePitch() const;
  float EffectiveBlend() const;
  // The distance attenuation at `distance` from the listener, in [0, 1].
  float Attenuation(float distance) const;

 private:
  friend class AudioMixer;
  Ref<AudioClip> clip_;
  AnimationCurve rolloffCurve_ = AnimationCurve::Linear(0, 1, 1, 0);
  AnimationCurve spatialBlendCurve_, reverbZoneMixCurve_, spreadCurve_;
  double startTime_ = 0;  // where the next Play starts
  bool paused_ = false;
  bool capReported_ = false;
};

}  // namespace engine
