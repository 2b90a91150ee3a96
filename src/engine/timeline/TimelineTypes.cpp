/*
 * Registers the timeline's types for reflection and describes them as a module that names core,
 * camera and audio as its dependencies.
 */
#include "engine/timeline/TimelineTypes.h"

#include <mutex>

#include "engine/audio/Audio.h"
#include "engine/camera/CameraTypes.h"
#include "engine/core/RegisterEngineTypes.h"

namespace engine {

void RegisterTimelineTypes() {
  static std::once_flag once;
  // Repeated or concurrent calls register the types once.
  std::call_once(once, [] {
    ReflectTimelineItems();
    ReflectTimelineTracks();
    ReflectCutscene();
    ReflectCameraPathMover();
  });
}

const Module& TimelineModule() {
  static const Module m{"engine.timeline", {&EngineCoreModule(), &CameraModule(), &AudioModule()},
                        &RegisterTimelineTypes};
  return m;
}

}  // namespace engine
