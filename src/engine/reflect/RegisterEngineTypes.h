#pragma once

namespace engine {

// Declares the script-visible members of the engine core classes, the static facades and the
// engine enums. Safe to call more than once.
void RegisterEngineTypes();

}  // namespace engine
