#pragma once

#include "engine/core/Module.h"

// Character control and input: the touch input model (QZUIInput, ClickData), the keyboard state
// (KeyboardMsg), the joystick and the ground marker, the main-player controller and the move
// forces; it installs the panel manager's touch step, the UI's and the platform's keyboard seam,
// the start-up's keyboard call, and the roles', the scene manager's, the walk map's and the
// widgets' seams to the controller and the forces.
const engine::Module& ControlModule();
