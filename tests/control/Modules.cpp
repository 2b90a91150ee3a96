// The modules this executable's tests run with.
#include "support/TestModules.h"
#include "control/ControlModule.h"

MM_TEST_MODULES(&ControlModule());
