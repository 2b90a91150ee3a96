// The modules this executable's tests run with.
#include "support/TestModules.h"
#include "skills/SkillsModule.h"

MM_TEST_MODULES(&SkillsModule());
