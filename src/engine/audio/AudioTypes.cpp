#include <mutex>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Reflect.h"
#include "engine/core/RegisterEngineTypes.h"

namespace engine {

void RegisterAudioTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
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
    Reflect<AudioListener>()
        .StaticProp("volume", &AudioListener::volume, &AudioListener::set_volume)
        .StaticProp("pause", &AudioListener::pause, &AudioListener::set_pause);
  });
}

const Module& AudioModule() {
  static const Module m{"engine.audio", {&EngineCoreModule()}, &RegisterAudioTypes};
  return m;
}

}  // namespace engine
