// The modules this executable's tests run with.
#include "support/TestModules.h"
#include "widgets/WidgetsModule.h"

MM_TEST_MODULES(&WidgetsModule());
