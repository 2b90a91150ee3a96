#pragma once

#include "engine/core/Module.h"

namespace engine {

// Declares the script-visible members of the engine core classes, the static facades and the
// engine enums. Safe to call more than once.
void RegisterEngineTypes();

// Each class's member declarations, defined next to the class.
void ReflectObject();
void ReflectGameObject();
void ReflectComponent();
void ReflectBehaviour();
void ReflectTransform();
void ReflectTime();         // the Time facade
void ReflectApplication();  // Screen, Application, Prefs and the device enums
void ReflectInput();        // Input, Touch, TouchPhase and KeyCode
void ReflectDebug();        // Debug and LogType
void ReflectGizmos();       // Gizmos

// The library's module: its classes, asset loaders and enums.
const Module& EngineCoreModule();

}  // namespace engine
