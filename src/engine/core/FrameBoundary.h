#pragma once

#include <functional>
#include <vector>

namespace engine {

class Player;

// Work the Player runs at every frame boundary, before it decides whether the frame steps, and
// also while the application is paused: a full-screen video suspends the game here and resumes
// it. Held in the engine's service table (`services.Get<FrameBoundary>()`); a handler that throws
// is reported and the others run.
struct FrameBoundary {
  std::vector<std::function<void(Player&)>> handlers;
};

}  // namespace engine
