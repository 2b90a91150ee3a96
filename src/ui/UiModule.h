#pragma once

#include "engine/core/Module.h"

// The UI framework: the panel table and manager, panels, dialogs, the UI facade and the language
// table. Each engine gets the ports the UI serves (the panel table, the localised text, the
// current language, the panel manager's facade).
const engine::Module& UiModule();
