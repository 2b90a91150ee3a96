// The modules this executable's tests run with; the animation module prepares the clips the
// role resource scheduler loads.
#include "support/TestModules.h"
#include "animation/AnimationModule.h"
#include "resource/ResourceModule.h"

MM_TEST_MODULES(&ResourceModule(), &AnimationModule());
