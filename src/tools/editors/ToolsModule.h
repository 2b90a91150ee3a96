#pragma once

#include "engine/core/Module.h"

// The makers' editors (the obstacle and way-point editor, the terrain cut grid) and the developer
// testers (path recorder, camera and role testers, placement markers, god-ray and screen-grab
// tools, and in developer builds the GM command panel), declared to the reflection registry so a
// tool scene or runner can add them by name; installs the tester entry's role tester. Only the
// path recorder's `End` is bound for scripts.
const engine::Module& ToolsModule();
