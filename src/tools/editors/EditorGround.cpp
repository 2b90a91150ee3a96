/*
 * Passes the editors' ground queries straight to the walk-map facade, with arguments and results
 * unchanged. The adapter holds the facade by reference and does not own it, so the facade must
 * outlive any adapter built on it.
 */
#include "tools/editors/EditorGround.h"

#include "walkmap/BattleMapSupport.h"

namespace editors {

engine::Vector3 BattleMapGround::HeightLowest(engine::Vector2 ground) { return map_.GetHeightLowest(ground); }

void BattleMapGround::HeightAndNormal(engine::Vector3 pos, float& height, engine::Vector3& normal) {
  map_.GetHeightAndNormal(pos, height, normal);
}

void BattleMapGround::HeightAndNormalMultiLayer(engine::Vector3 pos, float bodyHeight, float& height,
                                                engine::Vector3& normal) {
  map_.GetHeightAndNormalMultiLayer(pos, bodyHeight, height, normal);
}

bool BattleMapGround::ForwardRayHits(engine::Vector3 pos, engine::Vector3 dir, float length) {
  return map_.ForwardRayCat(pos, dir, length);
}

}  // namespace editors
