// The modules this executable's tests run with.
#include "support/TestModules.h"
#include "tools/editors/ToolsModule.h"

MM_TEST_MODULES(&ToolsModule());
