#pragma once

#include "engine/core/Module.h"

// The widgets and rich text: the label style and emoticon tables, the table layout and the panels'
// own widgets, which the UI facade reaches through its ports.
const engine::Module& WidgetsModule();
