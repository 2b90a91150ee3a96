#pragma once

#include <cstdint>

#include "walkmap/SceneData.h"

// The map tools' operations on collider areas: winding, how two areas lie relative to each
// other, and the clip that trims a jump area against the walkable outlines and obstacles. Only
// the areas' corner lists and boxes change; their lines and the walk map's lines stay.
namespace ColliderAreaClip {

using Area = SceneData::TerrainColliderArea;

// One corner of a ring while clipping: the clipped area's ring runs through NextThis, the other
// area's through NextOther; a crossing of the two boundaries sits on both.
struct LinkPoint {
  engine::Vector2 Pos;
  LinkPoint* NextThis = nullptr;
  LinkPoint* NextOther = nullptr;
  bool IsInsertPoint = false;
  bool IsInPoint = false;  // at this crossing the clipped boundary enters the other area

  explicit LinkPoint(engine::Vector2 p) : Pos(p) {}
};

// True when the polygon winds counter-clockwise (x right, y up): a left turn at its corner of
// largest x (the first such corner).
bool GetOrder(const Area& area);

// 0 apart, 1 boundaries cross, 2 one contains the other (or `other` is passable: Move, Door,
// MultiLayer).
int32_t GetAreaCollisionType(const Area& area, const Area& other);

// Replaces area's corners by its clip against `other` and adds the crossings to other's corners;
// refreshes both boxes. With `normal` the clip keeps the part inside a walkable outline and
// outside anything else; without, the opposite. False, with both areas unchanged, when the
// boundaries do not cross or the rings do not lead back to their start.
bool ClipArea(Area& area, Area& other, bool normal);

// Clips data.MoveAreaData[index] against every other walkable outline, obstacle and fly-only
// area in list order, each clip working on the result of the previous one.
void ClipJumpArea(SceneData& data, std::size_t index, bool normal);

}  // namespace ColliderAreaClip
