#pragma once

#include "engine/core/Module.h"

namespace engine {

// Declares the cutscene timeline's and the camera-path mover's classes. Safe to call more than once.
void RegisterTimelineTypes();

// The library's module: its classes, so that cutscene templates author their items' fields.
const Module& TimelineModule();

// Each class's member declarations, defined next to the class.
void ReflectCutscene();
void ReflectTimelineTracks();
void ReflectTimelineItems();
void ReflectCameraPathMover();

}  // namespace engine
