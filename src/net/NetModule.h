#pragma once

#include "engine/core/Module.h"

// The server connection (`NetWorkManager`), declared to the reflection registry and so to the
// scripts.
const engine::Module& NetModule();
