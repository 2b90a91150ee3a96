// The modules this executable's tests run with.
#include "platform/PlatformModule.h"
#include "support/TestModules.h"

MM_TEST_MODULES(&PlatformModule());
