/*
 * Draws the planned cuts of a terrain as gizmo lines from two lists handed over by SetLine.
 * OnDrawGizmos reads the lists afresh in each pass and takes the last entry of each as the far
 * border, so both must be in ascending order.
 */
#include "tools/editors/TerrainCutController.h"

#include <utility>

#include "engine/core/Gizmos.h"

using engine::Gizmos;
using engine::Vector3;

namespace editors {

void TerrainCutController::SetLine(engine::Terrain* t, CutList x, CutList y) {
  terrain_ = t;
  xLines_ = std::move(x);
  yLines_ = std::move(y);
}

void TerrainCutController::OnDrawGizmos() {
  engine::Terrain* terrain = terrain_.get();
  if (!terrain || !xLines_ || !yLines_ || xLines_->empty() || yLines_->empty()) return;
  const std::vector<int>& xs = *xLines_;
  const std::vector<int>& zs = *yLines_;
  const float xEnd = static_cast<float>(xs.back()), zEnd = static_cast<float>(zs.back());
  // With {0, 100, 200} only 100 is drawn; a list of two entries gives no line.
  for (size_t i = 1; i + 1 < xs.size(); ++i) {
    const float x = static_cast<float>(xs[i]);
    const float h1 = terrain->SampleHeight(Vector3(x, 0, 1));
    const float h2 = terrain->SampleHeight(Vector3(x, 0, zEnd - 1));
    Gizmos::DrawLine(Vector3(x, h1 + kLift, 0), Vector3(x, h2 + kLift, zEnd));
  }
  for (size_t j = 1; j + 1 < zs.size(); ++j) {
    const float z = static_cast<float>(zs[j]);
    const float h1 = terrain->SampleHeight(Vector3(1, 0, z));
    const float h2 = terrain->SampleHeight(Vector3(xEnd - 1, 0, z));
    Gizmos::DrawLine(Vector3(0, h1 + kLift, z), Vector3(xEnd, h2 + kLift, z));
  }
}

}  // namespace editors
