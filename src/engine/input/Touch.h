#pragma once

#include "engine/math/Vector2.h"

namespace engine {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
  int fingerId = 0;
  Vector2 position;       // pixels from the bottom-left
  Vector2 deltaPosition;  // since the previous frame
  float deltaTime = 0;    // seconds since the touch last changed
  int tapCount = 0;
  TouchPhase phase = TouchPhase::Began;
};

}  // namespace engine
