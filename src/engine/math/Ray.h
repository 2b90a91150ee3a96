#pragma once

#include <string>

#include "engine/math/Vector3.h"

namespace engine {

// Half-line from origin; the direction is kept normalised.
struct Ray {
  Vector3 origin;
  Vector3 direction;

  constexpr Ray() = default;
  Ray(Vector3 origin_, Vector3 direction_) : origin(origin_), direction(direction_.normalized()) {}

  void SetDirection(Vector3 d) { direction = d.normalized(); }
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }

  // "Origin: (x, y, z), Dir: (x, y, z)".
  std::string ToString() const;
};

}  // namespace engine
