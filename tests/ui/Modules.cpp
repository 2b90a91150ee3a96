// The modules this executable's tests run with.
#include "support/TestModules.h"
#include "ui/UiModule.h"

MM_TEST_MODULES(&UiModule());
