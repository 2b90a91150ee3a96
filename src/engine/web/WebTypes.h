#pragma once

namespace engine {

// Declares WebRequest and WebForm for scripts. Registers the render types first. Safe to call more than once.
void RegisterWebTypes();

}  // namespace engine
