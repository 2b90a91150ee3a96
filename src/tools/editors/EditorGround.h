#pragma once

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

class BattleMapSupport;

namespace editors {

// What the editors ask of the ground under the scene: heights and normals from casts against the
// terrain and building colliders. The walk-map facade serves it in a scene (BattleMapGround).
class EditorGround {
 public:
  virtual ~EditorGround() = default;
  // The lowest-floor ground point under a ground-plane point.
  virtual engine::Vector3 HeightLowest(engine::Vector2 ground) = 0;
  // Height and normal of the ground under pos (0 and up when nothing is hit).
  virtual void HeightAndNormal(engine::Vector3 pos, float& height, engine::Vector3& normal) = 0;
  // The multi-layer floor a body of bodyHeight at pos stands on.
  virtual void HeightAndNormalMultiLayer(engine::Vector3 pos, float bodyHeight, float& height,
                                         engine::Vector3& normal) = 0;
  // Whether a ray from pos along dir of length `length` hits the terrain or building layers.
  virtual bool ForwardRayHits(engine::Vector3 pos, engine::Vector3 dir, float length) = 0;
};

// The ground as the walk-map facade casts it.
class BattleMapGround final : public EditorGround {
 public:
  explicit BattleMapGround(BattleMapSupport& map) : map_(map) {}
  engine::Vector3 HeightLowest(engine::Vector2 ground) override;
  void HeightAndNormal(engine::Vector3 pos, float& height, engine::Vector3& normal) override;
  void HeightAndNormalMultiLayer(engine::Vector3 pos, float bodyHeight, float& height,
                                 engine::Vector3& normal) override;
  bool ForwardRayHits(engine::Vector3 pos, engine::Vector3 dir, float length) override;

 private:
  BattleMapSupport& map_;
};

}  // namespace editors
