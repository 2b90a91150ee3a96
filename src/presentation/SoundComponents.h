#pragma once

#include "engine/core/Behaviour.h"
#include <limits>

#include "engine/core/Ref.h"

namespace engine {
class AudioClip;
class AudioSource;
}

// Fades the source on its object to silence over half a second, then removes the whole object;
// the skill code adds it to a looping skill sound's object when the sound's event ends.
class AudioFadeOut : public engine::Behaviour {
  MM_OBJECT(AudioFadeOut, engine::Behaviour)
 public:
  static constexpr float kSeconds = 0.5f;

  AudioFadeOut() = default;

  engine::Ref<engine::AudioSource> Audio;
  float StartVolume = 0;
  float StartTime = 0;

  void Awake() override;
  void Update() override;
};

// Replays the clip of an authored source again and again, with a random pause between plays
// drawn from [LoopTimeMin, LoopTimeMax] seconds; the first play is in the first frame.
class AudioLoop : public engine::Behaviour {
  MM_OBJECT(AudioLoop, engine::Behaviour)
 public:
  AudioLoop() = default;

  float LoopTimeMin = 0;
  float LoopTimeMax = 10;
  float nextPlayTime = std::numeric_limits<float>::lowest();

  void Awake() override;
  void Update() override;

 private:
  engine::Ref<engine::AudioSource> source_;
  engine::Ref<engine::AudioClip> clip_;
};

void ReflectSoundComponents();
