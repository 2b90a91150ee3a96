// The modules this executable's tests run with.
#include "support/TestModules.h"
#include "hud/HudModule.h"

MM_TEST_MODULES(&HudModule());
