#include "hud/HudPending.h"
