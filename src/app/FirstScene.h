#pragma once

#include <string>

#include "engine/device/DeviceProfile.h"

struct RunReport;

// Points the profile's folders at the package and the writable folder.
void ConfigureFolders(engine::DeviceProfile& profile, const std::string& packageDir, const std::string& dataDir);

// Declares every module's classes to the reflection registry: templates, messages and the Lua
// binding all read it, and the first templates load before the Lua state starts.
void RegisterClientTypes();

// Builds the first scene: "UIRoot" (the panel manager's root, with the panels' parent as its
// first child), the start-up object "GameEnter" the chain grows from, and the run's monitor.
// `bounded`: the run has a frame or time limit, and ends early when the start-up fails.
void BuildFirstScene(RunReport& report, bool bounded);
