#pragma once

#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace toolkit {

// The last fill of a widget: quads (four vertices each: bottom-left, top-left, top-right,
// bottom-right) in the widget's space, and the same positions in its panel's space.
struct UIGeometry {
  std::vector<engine::Vector3> verts;
  std::vector<engine::Vector2> uvs;
  std::vector<engine::Color> cols;
  std::vector<engine::Vector3> rtpVerts;

  bool hasVertices() const { return !verts.empty(); }
  int quadCount() const { return static_cast<int>(verts.size() / 4); }
  // Keeps the buffers' storage for the next fill.
  void Clear() {
    verts.clear();
    uvs.clear();
    cols.clear();
    rtpVerts.clear();
  }
  void ApplyTransform(const engine::Matrix4x4& widgetToPanel) {
    rtpVerts.resize(verts.size());
    for (std::size_t i = 0; i < verts.size(); ++i) rtpVerts[i] = widgetToPanel.MultiplyPoint3x4(verts[i]);
  }
};

}  // namespace toolkit
