// The modules this executable's tests run with.
#include "support/TestModules.h"
#include "roles/RolesModule.h"

MM_TEST_MODULES(&RolesModule());
