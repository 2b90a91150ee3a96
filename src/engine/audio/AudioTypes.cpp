/*
 * Declares the source and listener types to reflection once per process, even under concurrent
 * calls, and offers that step as a module listing the core module.
 */
#include <mutex>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/RegisterEngineTypes.h"

namespace engine {

void RegisterAudioTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    ReflectAudioSource();
    ReflectAudioListener();
  });
}

const Module& AudioModule() {
  static const Module m{"engine.audio", {&EngineCoreModule()}, &RegisterAudioTypes};
  return m;
}

}  // namespace engine
