// The modules this executable's tests run with.
#include "support/TestModules.h"
#include "walkmap/WalkMapModule.h"

MM_TEST_MODULES(&WalkMapModule());
