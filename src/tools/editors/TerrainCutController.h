#pragma once

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/physics/Terrain.h"

namespace editors {

// Shows, in the editor's gizmo pass, where a terrain is to be cut into tiles: one straight line per
// interior cut position, 50 units above the heights sampled one unit inside the two borders. The
// first and last entries of each list are the terrain's borders and are not drawn.
class TerrainCutController : public engine::Behaviour {
  MM_OBJECT(TerrainCutController, engine::Behaviour)
 public:
  using CutList = std::shared_ptr<std::vector<int>>;

  // The lists stay shared with the caller: later edits of them show in the next pass.
  void SetLine(engine::Terrain* t, CutList x, CutList y);

  void OnDrawGizmos() override;

  static constexpr float kLift = 50;

 private:
  engine::Ref<engine::Terrain> terrain_;
  CutList xLines_, yLines_;
};

}  // namespace editors
