#pragma once

#include "engine/core/Module.h"

namespace engine {

// Declares the video classes and registers the .mp4 loader. Safe to call more than once.
void RegisterVideoTypes();

// The library's module: video clips, the clip video player and full-screen playback.
const Module& VideoModule();

// Each class's member declarations, defined next to the class.
void ReflectVideoClip();
void ReflectVideoPlayer();

}  // namespace engine
