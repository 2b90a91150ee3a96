// The modules this executable's tests run with: the controllers' tests animate real scene roles.
#include "support/TestModules.h"
#include "animation/AnimationModule.h"
#include "roles/RolesModule.h"

MM_TEST_MODULES(&AnimationModule(), &RolesModule());
