#pragma once

namespace engine {
class Engine;
}

// The game's side of the toolkit's ports that the widgets serve: failures of the toolkit's
// guarded handlers go to the error log, and the tutorial guide hears every handled listener
// click and every drag-over through its two Lua functions.
void InstallToolkitBridge(engine::Engine& engine);
