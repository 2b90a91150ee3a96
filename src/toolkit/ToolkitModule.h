#pragma once

#include "engine/core/Module.h"

namespace toolkit {

// The UI widget toolkit: its classes and the message receivers of the UI events, declared to the
// engine's registry (the Lua layer binds what the registry holds).
const engine::Module& ToolkitModule();

}  // namespace toolkit
