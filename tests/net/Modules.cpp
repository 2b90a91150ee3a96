// The modules this executable's tests run with.
#include "net/NetModule.h"
#include "support/TestModules.h"

MM_TEST_MODULES(&NetModule());
