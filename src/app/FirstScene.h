#pragma once

#include <string>

#include "engine/core/Module.h"
#include "engine/device/DeviceProfile.h"

struct RunReport;

// Points the profile's folders at the package and the writable folder.
void ConfigureFolders(engine::DeviceProfile& profile, const std::string& packageDir, const std::string& dataDir);

// The client's module: every module the client runs with, and the run monitor. Registered at
// start, before the engine is made: templates, messages and the Lua binding all read the
// registry, and the first templates load before the Lua state starts.
const engine::Module& ClientModule();

// Builds the first scene: "UIRoot" (the panel manager's root, with the panels' parent as its
// first child), the start-up object "GameEnter" the chain grows from, and the run's monitor.
// `bounded`: the run has a frame or time limit, and ends early when the start-up fails.
void BuildFirstScene(RunReport& report, bool bounded);

// Adds the developer overlays (DebugLog, FrameLog) on an object that survives scene loads.
void AddOverlays();
