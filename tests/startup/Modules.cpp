// The modules this executable's tests run with.
#include "support/TestModules.h"
#include "startup/StartupModule.h"

MM_TEST_MODULES(&StartupModule());
