#pragma once

namespace engine {
class Engine;
}

// Installs the quality settings, crowd mode, the path mesh and the rotation keeper into the ports
// of the lower layers.
void InstallSettingsPorts(engine::Engine& engine);
