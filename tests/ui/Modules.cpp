// The modules this executable's tests run with: the UI framework, and the widgets for the real
// label style and emoticon tables its facade reads.
#include "support/TestModules.h"
#include "ui/UiModule.h"
#include "widgets/WidgetsModule.h"

MM_TEST_MODULES(&UiModule(), &WidgetsModule());
