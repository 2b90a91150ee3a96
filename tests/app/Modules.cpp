// The modules this executable's tests run with.
#include "support/TestModules.h"
#include "app/FirstScene.h"

MM_TEST_MODULES(&ClientModule());
