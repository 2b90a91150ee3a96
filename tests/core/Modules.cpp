// The modules this executable's tests run with.
#include "support/TestModules.h"
#include "core/CoreModule.h"

MM_TEST_MODULES(&CoreModule());
