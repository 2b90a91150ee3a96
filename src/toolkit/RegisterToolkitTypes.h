#pragma once

namespace toolkit {

// Declares the script-visible members of the toolkit classes in the engine's registry (the Lua
// layer binds what the registry holds) and the message receivers of the UI events. Safe to call
// more than once.
void RegisterToolkitTypes();

}  // namespace toolkit
