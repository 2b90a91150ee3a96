/*
 * Answers what lies at a map position, from two kinds of data. Triangles, layer flags and heights
 * are reached through grids by turning the position into a cell index, while the area queries scan
 * the polygons in MoveAreaData with IsPointInArea. The collision and path code builds on
 * GetTriangle, whose NoTriangle result means the position is off the walk mesh. Where several
 * areas or triangles contain a point, the first match in stored order wins.
 */
#include "engine/math/Mathf.h"
#include "walkmap/SceneData.h"
#include "walkmap/WalkGeometry.h"

using engine::Vector2;
using Area = SceneData::TerrainColliderArea;
using AreaType = SceneData::AreaTypeEnum;
using Layer = SceneData::MultyLayerTypeEnum;

uint16_t SceneData::GetTriangle(Vector2 pos) const {
  // Before the first load there is no grid: nothing lies on the walk map.
  if (TriangleRects.Empty() || TriangleRectWidth < 1) return NoTriangle;
  // Truncation goes toward zero, so without this test a position such as -0.5 would land in cell
  // 0.
  if (pos.x < 0 || pos.y < 0) return NoTriangle;
  const float w = static_cast<float>(TriangleRectWidth);
  const float fi = pos.x / w;
  const float fj = pos.y / w;
  // Compared before truncation so that huge or NaN positions never reach the integer cast.
  if (!(fi < static_cast<float>(TriangleRects.SizeX)) || !(fj < static_cast<float>(TriangleRects.SizeY))) return NoTriangle;
  const auto i = static_cast<int32_t>(fi);
  const auto j = static_cast<int32_t>(fj);
  // The cell holds candidate ids, and the exact point test picks among them. With a width of 16,
  // (35,5) looks in cell (2,0).
  for (uint16_t id : TriangleRects.Cell(i, j)) {
    if (id < Triangles.size() && Triangles[id].IsPointIn(pos)) return id;
  }
  return NoTriangle;
}

SceneData::AreaTypeEnum SceneData::TriangleType(uint16_t id) const {
  return id < Triangles.size() ? Triangles[id].AreaType : AreaType::CannotMove;
}

bool SceneData::IsPositionCanMove(Vector2 pos) const {
  const uint16_t t = GetTriangle(pos);
  return t != NoTriangle && Triangles[t].AreaType == AreaType::Move;
}

namespace {
// Inside [0, Width] x [0, Height]; NaN is outside.
bool InMap(Vector2 pos, int32_t width, int32_t height) {
  return pos.x >= 0 && pos.y >= 0 && pos.x <= static_cast<float>(width) && pos.y <= static_cast<float>(height);
}
}  // namespace

SceneData::MultyLayerTypeEnum SceneData::GetMultiLayerType(Vector2 pos) const {
  if (MultiLayerRects.Empty() || !InMap(pos, Width, Height)) return Layer::Single;
  const auto x = static_cast<int32_t>(pos.x);
  const auto y = static_cast<int32_t>(pos.y);
  const int32_t i = x / 16;
  // InMap accepts the far edge itself, so x or y can equal the map size and fall one past the last
  // cell.
  if (i >= MultiLayerRects.SizeX || y >= MultiLayerRects.SizeY) return Layer::Single;
  // Each element packs 16 neighbouring x cells at two bits each: x = 37 reads element 2, shifted
  // right by 2 * 5 = 10 bits.
  return static_cast<Layer>((MultiLayerRects.At(i, y) >> (2 * (x % 16))) & 3);
}

bool SceneData::GetIsMultiLayer(Vector2 pos) const { return GetMultiLayerType(pos) != Layer::Single; }

float SceneData::GetHeight(Vector2 pos) const {
  // No loader fills the height grid; without a sample the ground is at 0.
  if (HeightMap.Empty() || !InMap(pos, Width, Height)) return 0;
  // Samples stand half a unit apart, so 3.7 reads index 7. The 64-bit cast leaves room for
  // doubling the largest 32-bit map size.
  const auto i = static_cast<int64_t>(2 * pos.x);
  const auto j = static_cast<int64_t>(2 * pos.y);
  if (!HeightMap.Holds(i, j)) return 0;
  return HeightMap.At(i, j);
}

bool SceneData::TerrainColliderArea::IsPointInArea(Vector2 p) const {
  if (!AABB.InAABB(p)) return false;
  bool inside = false;
  const std::size_t n = Points.size();
  if (n == 0) return false;
  std::size_t j = n - 1;
  for (std::size_t i = 0; i < n; ++i) {
    const Vector2 pi = Points[i], pj = Points[j];
    // Counts the edges crossed by a ray toward +x; an odd count means inside. Comparing both ends
    // with the same strict less-than counts a shared corner once and skips level edges, so the
    // division never sees pj.y equal to pi.y.
    if ((p.y < pj.y) != (p.y < pi.y) && p.x < pi.x + (pj.x - pi.x) * (p.y - pi.y) / (pj.y - pi.y)) inside = !inside;
    j = i;
  }
  return inside;
}

SceneData::MultyLayerTypeEnum SceneData::IsPositionMultiLayer(Vector2 pos) const {
  for (const Area& a : MoveAreaData) {
    if (a.AreaType == AreaType::MultiLayer && a.IsPointInArea(pos)) return static_cast<Layer>(a.AreaParam);
  }
  return Layer::Single;
}

namespace {
bool Blocks(AreaType t) { return t != AreaType::Move && t != AreaType::Door && t != AreaType::MultiLayer; }
}  // namespace

bool SceneData::IsPositionCanMoveEditor(Vector2 pos) const {
  bool inMove = false;
  for (const Area& a : MoveAreaData) {
    if (a.AreaType == AreaType::Move && a.IsPointInArea(pos)) inMove = true;
  }
  if (!inMove) return false;
  // A second pass is needed because a blocking area overrides a Move area wherever it stands in
  // the list.
  for (const Area& a : MoveAreaData) {
    if (Blocks(a.AreaType) && a.IsPointInArea(pos)) return false;
  }
  return true;
}

const SceneData::TerrainColliderArea* SceneData::GetCurJumpArea(Vector2 pos) const {
  for (const Area& a : MoveAreaData) {
    if (a.AreaType == AreaType::Jump && a.IsPointInArea(pos)) return &a;
  }
  return nullptr;
}

const SceneData::TerrainColliderArea* SceneData::GetCurCannotMoveArea(Vector2 pos) const {
  for (const Area& a : MoveAreaData) {
    if (a.AreaType == AreaType::CannotMove && a.IsPointInArea(pos)) return &a;
  }
  return nullptr;
}

// Blocking areas are searched before Move areas, so one lying inside a Move area is the one
// reported. Door and MultiLayer areas are never returned; a point in nothing else gives -1.
int32_t SceneData::GetAreaIndex(Vector2 pos) const {
  const auto n = static_cast<int32_t>(MoveAreaData.size());
  for (int32_t k = 0; k < n; ++k) {
    const Area& a = MoveAreaData[static_cast<std::size_t>(k)];
    if ((a.AreaType == AreaType::CannotMove || a.AreaType == AreaType::Jump || a.AreaType == AreaType::FlyOnly) &&
        a.IsPointInArea(pos))
      return k;
  }
  for (int32_t k = 0; k < n; ++k) {
    const Area& a = MoveAreaData[static_cast<std::size_t>(k)];
    if (a.AreaType == AreaType::Move && a.IsPointInArea(pos)) return k;
  }
  return -1;
}
