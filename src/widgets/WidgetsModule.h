#pragma once

#include "engine/core/Module.h"

// The widgets and rich text: the label style and emoticon tables, which the UI facade reads
// through its ports.
const engine::Module& WidgetsModule();
