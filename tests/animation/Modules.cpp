// The modules this executable's tests run with.
#include "support/TestModules.h"
#include "animation/AnimationModule.h"

MM_TEST_MODULES(&AnimationModule());
