#pragma once

#include "engine/core/Module.h"

// The resource subsystem: the resource index and manager, the patch store and the downloader.
const engine::Module& ResourceModule();
