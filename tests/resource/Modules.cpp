// The modules this executable's tests run with.
#include "support/TestModules.h"
#include "resource/ResourceModule.h"

MM_TEST_MODULES(&ResourceModule());
