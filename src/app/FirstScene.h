#pragma once

#include <string>

#include "engine/device/DeviceProfile.h"

// Points the profile's folders at the package and the writable folder.
void ConfigureFolders(engine::DeviceProfile& profile, const std::string& packageDir, const std::string& dataDir);

// Builds the first scene: the object the start-up chain grows from.
void BuildFirstScene(bool verbose);
