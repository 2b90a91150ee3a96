#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

// The hand-built meshes of the ground warnings, in the warning object's local space: x across,
// z along the warning's forward, y up (0 until draped). Texture coordinates are the contract with
// the warning materials: a rectangle maps its area to (0..1, 0..1), a ring its inner to outer
// edge onto v at u 0.5, a sector its left border to u 0..0.1, its fill to 0.1..0.9 from the left
// to the right edge and its right border to 0.9..1, inner to outer onto v.
struct WarningMeshData {
  std::vector<engine::Vector3> vertices;
  std::vector<engine::Vector2> uv;
  std::vector<int> triangles;
};

namespace WarningShapes {

// The most vertices one warning may have: its triangles index them in 16 bits.
constexpr int64_t kMaxVertices = 65535;

// Each builds the shape into `out` and answers an empty text, or what makes the sizes unusable
// (a size that is no finite number, an empty area, too many vertices); `out` is then empty.
// Negative sizes count as 0.
// A rectangle `height` long along forward and `width` wide, centred on the origin.
std::string Rect(float width, float height, WarningMeshData& out);
// A ring from radius `empty` (0: a full disc) to `radius` around the origin.
std::string Ring(float radius, float empty, WarningMeshData& out);
// A sector opening `angle` degrees to each side of forward from its apex at the origin to
// `radius`, with a 0.3-wide border strip along each straight edge.
std::string Sector(float radius, float angle, WarningMeshData& out);
// The same sector, hollow inside radius `empty`.
std::string RingSector(float radius, float empty, float angle, WarningMeshData& out);

}  // namespace WarningShapes
