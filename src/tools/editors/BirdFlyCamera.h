#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class GameObject;
}

namespace editors {

// Records the walked path of the object it sits on: every half second of game time its world
// position. `End` writes the distinct points to "bird.txt" in the writable data folder, as "x;y;z" joined
// by '|', and leaves a cube named by the point's index at each one under "ObjectParentPoint".
// Recording goes on after `End`; a later `End` writes again with the points added meanwhile.
class BirdFlyCamera : public engine::Behaviour {
  MM_OBJECT(BirdFlyCamera, engine::Behaviour)
 public:
  static constexpr float kSampleEvery = 0.5f;
  // Points closer than this (squared) to the last written one are the same point.
  static constexpr float kSamePointSqr = 0.001f;
  static constexpr const char* kFileName = "bird.txt";

  std::vector<engine::Vector3> Points;
  float lastTime = 0;
  engine::Ref<engine::GameObject> m_ObjectParentPoint;

  void Awake() override;
  void Update() override;
  // Writes the file and the marker cubes; returns the number of points written.
  int End();

  // The file's text for `points`: the kept points as "x;y;z" joined by '|'; with the indexes of
  // the kept points in `kept` when given.
  static std::string PathText(const std::vector<engine::Vector3>& points, std::vector<size_t>* kept = nullptr);
};

}  // namespace editors
