// The modules this executable's tests run with.
#include "presentation/PresentationModule.h"
#include "support/TestModules.h"

MM_TEST_MODULES(&PresentationModule());
