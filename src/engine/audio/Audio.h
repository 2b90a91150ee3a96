#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Module.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

class AudioClip;
class AudioListener;
class AudioSource;

// One sound being heard, as the mixer's snapshot shows it.
struct AudioVoiceInfo {
  AudioSource* source = nullptr;
  AudioClip* clip = nullptr;
  float position = 0;  // seconds into the clip
  float volume = 0;    // effective: source, one-shot scale, roll-off and master volume
  bool oneShot = false;
  uint64_t id = 0;     // unique within the run
};

// The sounds of one engine run as data: voices whose play positions advance with the engine's
// unscaled frame time × the source's pitch, ending at their clip's length unless they loop, and
// the listeners that decide how loud they are. A hidden engine object, made on first use, when it
// also joins the frame loop's post-late hook for its step.
class AudioMixer : public Object {
  MM_OBJECT(AudioMixer, Object)
 public:
  AudioMixer() : Object("AudioMixer") {}

  static AudioMixer& Get();
  static AudioMixer* Find();

  // Advances every voice by dt seconds of unscaled time (nothing while paused).
  void Step(double dt);
  // Voices in the order they began, with their effective volumes now; the buffer is reused.
  const std::vector<AudioVoiceInfo>& Voices();

  // The listener that counts: the enabled one with the lowest instance id, or null.
  AudioListener* listener();
  void AddListener(AudioListener* l);
  void RemoveListener(AudioListener* l);

  float masterVolume = 1;
  bool paused = false;

  // For the sources: their voices begin, end and are read here.
  void Begin(AudioSource& source, AudioClip& clip, double delay, double position, float volumeScale, bool oneShot);
  void EndVoices(const AudioSource& source, bool oneShotsToo);
  // The source's own voice, or null.
  struct Voice;
  Voice* MainVoice(const AudioSource& source);
  bool HasVoice(const AudioSource& source) const;
  int OneShotCount(const AudioSource& source) const;
  void EndOldestOneShot(const AudioSource& source);

  struct Voice {
    Ref<AudioSource> source;
    Ref<AudioClip> clip;
    double position = 0;  // seconds into the clip
    double delay = 0;     // seconds before it starts
    double length = 0;
    float volumeScale = 1;
    bool oneShot = false;
    uint64_t id = 0;
  };

 private:
  std::vector<Voice> voices_;
  std::vector<AudioVoiceInfo> snapshot_;
  std::vector<Ref<AudioListener>> listeners_;  // by instance id
  uint64_t nextId_ = 1;
  bool severalReported_ = false;
};

// The scripts' and tests' view of the mixer.
struct Audio {
  // Every voice now heard (empty when nothing ever played).
  static const std::vector<AudioVoiceInfo>& Voices();
};

// Declares the audio classes for templates and scripts. Safe to call more than once.
void RegisterAudioTypes();

// The library's module: its classes.
const Module& AudioModule();

// Each class's member declarations, defined next to the class.
void ReflectAudioSource();
void ReflectAudioListener();
void ReflectAudioClip();

}  // namespace engine
