#pragma once

#include "engine/core/Module.h"

// Character control and input: the touch input model (QZUIInput, ClickData), the keyboard state
// (KeyboardMsg), the joystick and the ground marker; it installs the panel manager's touch step,
// the UI's and the platform's keyboard seam and the start-up's keyboard call.
const engine::Module& ControlModule();
