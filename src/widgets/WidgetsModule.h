#pragma once

#include "engine/core/Module.h"

// The widgets and rich text: the label style and emoticon tables and the table layout, which the
// UI facade reaches through its ports.
const engine::Module& WidgetsModule();
