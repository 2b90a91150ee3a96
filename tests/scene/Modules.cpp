// The modules this executable's tests run with.
#include "scene/SceneModule.h"
#include "support/TestModules.h"

MM_TEST_MODULES(&SceneModule());
