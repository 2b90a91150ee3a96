// The modules this executable's tests run with.
#include "gameplay/GameplayModule.h"
#include "support/TestModules.h"

MM_TEST_MODULES(&GameplayModule());
