#pragma once

#include "engine/core/Module.h"

// The head-up display: the head display of every role, its manager and the head-name style
// table; it installs the roles', the scene manager's, the start-up's and the patch run's seams
// to it.
const engine::Module& HudModule();
