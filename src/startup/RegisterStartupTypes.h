#pragma once

// Declares the start-up's classes and their script-visible members, installs the loading
// screen as the native panel "UILoading" and the loading-tips table in the table build.
void RegisterStartupTypes();
