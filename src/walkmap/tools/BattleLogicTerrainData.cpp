/*
 * Loads, saves and queries a collision map made of line segments grouped into typed areas. Loading
 * parses into local containers, moves them in once the input has proved complete, and has Init
 * copy the lines into a private quad tree. Rays ask that tree for candidate ids but test the
 * crossing on the lines in lineData, so both must hold the same ids. Moves are built on these
 * rays, while the position queries look at the areas and take area 0 as the outer outline.
 */
#include "walkmap/tools/BattleLogicTerrainData.h"

#include <algorithm>

#include "core/MyMath.h"
#include "engine/files/BinaryReader.h"
#include "engine/files/BinaryWriter.h"
#include "engine/log/Log.h"
#include "walkmap/tools/ColliderAreaClip.h"
#include "walkmap/tools/SceneDataFiles.h"
#include "walkmap/tools/ToolFiles.h"

using engine::Vector2;
using AreaType = SceneData::AreaTypeEnum;

namespace {

float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }

}  // namespace

// Filters by the line's type before the geometry. A door line is skipped only when a table is
// given and marks its id true; with a null table or an unlisted id it can block. hit may be null
// and is written only on a crossing, which MovePosition relies on.
bool BattleLogicTerrainData::TerrainColliderLine::RayCast(Vector2 start, Vector2 end, ColliderHit* hit,
                                                          const DoorTable* door, bool jump) const {
  if (AreaType == AreaTypeEnum::Jump && !jump) return false;
  if (door && AreaType == AreaTypeEnum::Door) {
    const auto it = door->find(DoorId);
    if (it != door->end() && it->second) return false;
  }
  if (!AABB.InAABB(start, end)) return false;
  Vector2 p;
  if (!MyMath::LineCrossLinePoint(start, end, vertex[0], vertex[1], p)) return false;
  if (hit) {
    hit->Point = p;
    hit->Edge = Normal;
    hit->AreaIndex = AreaIndex;
  }
  return true;
}

bool BattleLogicTerrainData::LoadData(std::span<const uint8_t> bytes) {
  auto fail = [](const std::string& why) {
    engine::LogError("BattleLogicTerrainData.LoadData: " + why + "; the collision map is unchanged");
    return false;
  };
  engine::BinaryReader r(bytes);
  const int32_t width = r.ReadInt32();
  const int32_t height = r.ReadInt32();
  const int32_t lineCount = r.ReadInt32();
  if (!r.ok()) return fail("the header runs past the end");
  // Each line takes 16 bytes, four 4-byte floats. Checking before the loop stops a huge count
  // early; a count of zero or below gives no lines.
  if (lineCount > 0 && !r.Has(static_cast<std::size_t>(lineCount), 16)) return fail("the lines run past the end");
  engine::SlotDictionary<int32_t, TerrainColliderLine> lines;
  for (int32_t k = 0; k < lineCount; ++k) {
    const float x1 = r.ReadSingle(), y1 = r.ReadSingle(), x2 = r.ReadSingle(), y2 = r.ReadSingle();
    lines.Set(k, TerrainColliderLine({x1, y1}, {x2, y2}));
  }
  const int32_t areaCount = r.ReadInt32();
  if (!r.ok()) return fail("the area count runs past the end");
  if (areaCount > 0 && !r.Has(static_cast<std::size_t>(areaCount), 13)) return fail("the areas run past the end");
  std::vector<TerrainColliderArea> areas;
  std::unordered_map<int32_t, std::size_t> doors;
  for (int32_t n = 0; n < areaCount; ++n) {
    TerrainColliderArea area;
    area.AreaType = static_cast<AreaType>(r.ReadInt32());
    area.AreaParam = r.ReadInt32();
    area.JumpDirection = r.ReadBoolean();
    const int32_t k = r.ReadInt32();
    if (!r.ok() || (k > 0 && !r.Has(static_cast<std::size_t>(k), 4))) return fail("area " + std::to_string(n) + " runs past the end");
    for (int32_t m = 0; m < k; ++m) {
      const int32_t id = r.ReadInt32();
      TerrainColliderLine* line = lines.Find(id);
      if (!line) return fail("area " + std::to_string(n) + " names missing line " + std::to_string(id));
      area.Lines.push_back(id);
      // Each named line contributes its first vertex as a corner, so the order of the ids is the
      // order of the outline. If two areas name one line, the tags set below stay those of the
      // later area.
      area.Points.push_back(line->vertex[0]);
      line->AreaType = area.AreaType;
      line->DoorId = area.AreaParam;
      line->JumpDirection = area.JumpDirection;
      line->AreaIndex = n;
    }
    area.SetAABB();
    // areas.size() is this area's own index, as the push comes after. A door id used twice leads
    // to the later area.
    if (area.AreaParam > 0 && area.AreaType == AreaType::Door) doors[area.AreaParam] = areas.size();
    areas.push_back(std::move(area));
  }
  // Some files end in a block nothing reads: int32 n and n records of three int32.
  if (r.remaining() > 0) {
    const int32_t n = r.ReadInt32();
    if (!r.ok() || n < 0 || !r.Has(static_cast<std::size_t>(n), 12)) return fail("the trailing block runs past the end");
  }
  // No check follows from here, so the members change together. Init comes last because it copies
  // the new size and lines.
  Width = width;
  Height = height;
  lineData = std::move(lines);
  MoveAreaData = std::move(areas);
  DoorDic = std::move(doors);
  PointMoveDic.clear();
  Init();
  return true;
}

// Writes the layout LoadData reads, without the optional trailing block. Lines carry no id in the
// file: their position becomes the id on loading, hence the demand for ids without gaps. An area
// is written as line ids, and its Points are rebuilt from those lines on loading. out is assigned
// only on success.
bool BattleLogicTerrainData::Bytes(std::vector<uint8_t>& out, std::string& error) const {
  engine::BinaryWriter w;
  w.Write(Width);
  w.Write(Height);
  const std::size_t count = lineData.Count();
  if (count > 0x7FFFFFFF || MoveAreaData.size() > 0x7FFFFFFF) {
    error = "more lines or areas than the file holds";
    return false;
  }
  w.Write(static_cast<int32_t>(count));
  for (std::size_t id = 0; id < count; ++id) {
    const TerrainColliderLine* l = lineData.Find(static_cast<int32_t>(id));
    if (!l) {
      error = "line ids are not 0 ... " + std::to_string(count - 1) + " (" + std::to_string(id) + " is missing)";
      return false;
    }
    for (Vector2 v : l->vertex) {
      w.Write(v.x);
      w.Write(v.y);
    }
  }
  w.Write(static_cast<int32_t>(MoveAreaData.size()));
  for (const TerrainColliderArea& a : MoveAreaData) {
    w.Write(static_cast<int32_t>(a.AreaType));
    w.Write(a.DoorId());
    w.Write(a.JumpDirection);
    w.Write(static_cast<int32_t>(a.Lines.size()));
    for (int32_t id : a.Lines) {
      if (!lineData.Find(id)) {
        error = "an area names missing line " + std::to_string(id);
        return false;
      }
      w.Write(id);
    }
  }
  out = w.Take();
  return true;
}

bool BattleLogicTerrainData::SaveData(const std::string& path, bool /*heightmap*/) const {
  std::vector<uint8_t> bytes;
  std::string error;
  if (Bytes(bytes, error) && ToolFiles::ReplaceFile(path, bytes, error)) return true;
  engine::LogError("BattleLogicTerrainData.SaveData: " + error);
  return false;
}

// The tree holds copies made at this moment, so lines added or moved in lineData later need
// another call before rays can find them.
void BattleLogicTerrainData::Init() {
  tree.Width = Width;
  tree.Height = Height;
  tree.LineData.Clear();
  // Ascending ids, as the tree lists them.
  std::vector<int32_t> ids;
  for (const auto& [id, line] : lineData) ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  for (int32_t id : ids) tree.LineData.Set(id, *lineData.Find(id));
  tree.InitTree();
  hasTree = true;
}

bool BattleLogicTerrainData::RayCastAll(Vector2 start, Vector2 end, ColliderHit* hit, const DoorTable* openedDoor, bool jump) {
  if (!hasTree) return false;
  jumpAreaHit = {};
  for (int32_t id : tree.GetLineRoot(start, end)) {
    const TerrainColliderLine* line = lineData.Find(id);
    if (line && line->RayCast(start, end, hit, openedDoor, jump)) return true;
  }
  return false;
}

Vector2 BattleLogicTerrainData::MovePosition(Vector2 start, Vector2 end, float r, const DoorTable* door) {
  const Vector2 d = end - start;
  if (d.sqrMagnitude() < 0.0001f) return end;
  const float len = d.magnitude();
  const Vector2 dir = d / len;
  ColliderHit hit;
  if (!RayCastAll(start, start + dir * (len + r), &hit, door)) return end;
  if (RayCastAll(start, start + dir * r, &hit, door)) return hit.Point - dir * r;
  // The first cast's hit: slide along the line.
  const Vector2 p = hit.Point;
  const float dist = (p - start).magnitude();
  Vector2 e = hit.Edge;
  if (Dot(dir, e) > 0) e = -e;
  const Vector2 rest = dir * (len + r - dist);
  // The rest of the ray is projected on the edge, stretched by half and set back r along dir. From
  // (0, 0) to (3, 4) with r 1, a line at y = 2 and Edge (1, 0), the crossing is (1.5, 2), rest is
  // (2.1, 2.8) and target is (1.5 + 3.15 - 0.6, 2 - 0.8) = (4.05, 1.2).
  const Vector2 target = p + e * Dot(rest, e) * 1.5f - dir * r;
  return SecondMovePosition(start, target, r, door);
}

Vector2 BattleLogicTerrainData::SecondMovePosition(Vector2 start, Vector2 end, float r, const DoorTable* door) {
  const Vector2 d = end - start;
  if (d.sqrMagnitude() < 0.0001f) return end;
  const float len = d.magnitude();
  const Vector2 dir = d / len;
  ColliderHit hit;
  if (RayCastAll(start, start + dir * (len + r), &hit, door)) return hit.Point - dir * r;
  return end;
}

// The first inner area holding pos decides, so list order matters where areas overlap: a jump area
// listed before an obstacle makes their shared ground walkable. A door blocks without a table or
// when its id is not marked open.
bool BattleLogicTerrainData::IsPositionCanMove(Vector2 pos, const DoorTable* openedDoor) const {
  if (MoveAreaData.empty()) return true;
  if (!MoveAreaData[0].IsPointInArea(pos)) return false;
  for (std::size_t k = 1; k < MoveAreaData.size(); ++k) {
    const TerrainColliderArea& a = MoveAreaData[k];
    if (!a.IsPointInArea(pos)) continue;
    if (a.AreaType == AreaType::Jump) return true;
    if (openedDoor && a.AreaType == AreaType::Door) {
      const auto it = openedDoor->find(a.DoorId());
      return it != openedDoor->end() && it->second;
    }
    return false;
  }
  return true;
}

// Jump and door areas are passed over, so here a closed door does not block, and an obstacle
// overlapping a jump area blocks whatever their order.
bool BattleLogicTerrainData::IsPositionCanMove(Vector2 pos) const {
  if (MoveAreaData.empty()) return true;
  if (!MoveAreaData[0].IsPointInArea(pos)) return false;
  for (std::size_t k = 1; k < MoveAreaData.size(); ++k) {
    const TerrainColliderArea& a = MoveAreaData[k];
    if (a.AreaType != AreaType::Jump && a.AreaType != AreaType::Door && a.IsPointInArea(pos)) return false;
  }
  return true;
}

const BattleLogicTerrainData::TerrainColliderArea* BattleLogicTerrainData::GetCurArea(Vector2 pos) const {
  if (MoveAreaData.empty()) {
    engine::LogError("BattleLogicTerrainData.GetCurArea: the collision map has no areas");
    return nullptr;
  }
  for (std::size_t k = 1; k < MoveAreaData.size(); ++k)
    if (MoveAreaData[k].AreaType != AreaType::Door && MoveAreaData[k].IsPointInArea(pos)) return &MoveAreaData[k];
  return &MoveAreaData[0];
}

const BattleLogicTerrainData::TerrainColliderArea* BattleLogicTerrainData::GetCurJumpArea(Vector2 pos) const {
  for (std::size_t k = 1; k < MoveAreaData.size(); ++k)
    if (MoveAreaData[k].AreaType == AreaType::Jump && MoveAreaData[k].IsPointInArea(pos)) return &MoveAreaData[k];
  return nullptr;
}

Vector2 BattleLogicTerrainData::RayCastJumpArea(const TerrainColliderArea& area, Vector2 start, Vector2 dir) const {
  const Vector2 far = start + dir * 1000;
  Vector2 best;
  float bestDist = 0;
  bool found = false;
  for (int32_t id : area.Lines) {
    const TerrainColliderLine* l = lineData.Find(id);
    if (!l || !l->AABB.InAABB(start, far)) continue;
    Vector2 p;
    if (!MyMath::LineCrossLinePoint(start, far, l->vertex[0], l->vertex[1], p)) continue;
    // Every crossing is moved on by the same step before the comparison, which keeps their order
    // along the ray. From (0, 0) along (1, 0), lines at x = 5 and x = 9 give 7 and 11, and (7, 0)
    // is returned.
    p = p + dir * 2;
    const float d = (p - start).sqrMagnitude();
    if (!found || d < bestDist) best = p, bestDist = d, found = true;
  }
  return found ? best : Vector2(0, 0);
}

// area has to be an element of MoveAreaData, as it is told from the others by its address. Each
// clip starts from the corners the previous one left.
void BattleLogicTerrainData::ClipJumpArea(TerrainColliderArea& area) {
  for (TerrainColliderArea& other : MoveAreaData) {
    if (&other == &area || other.AreaType == AreaType::Door) continue;
    if (area.Points.size() > 1 && other.Points.size() > 1) ColliderAreaClip::ClipArea(area, other, true);
  }
}

std::vector<bool> BattleLogicTerrainData::WayMapCells() const {
  std::vector<SceneDataFiles::Segment> segments;
  for (const auto& [id, line] : lineData)
    if (line.AreaType != AreaType::Jump && line.AreaType != AreaType::Door) segments.push_back({line.vertex[0], line.vertex[1]});
  return SceneDataFiles::BlockedCells(segments, Width, Height, 1);
}

bool BattleLogicTerrainData::SaveWayMapData(const std::string& path) const {
  if (ToolFiles::PicturePath(path).empty()) return SceneDataFiles::SavePicture("BattleLogicTerrainData.SaveWayMapData", path, {}, Width, Height);
  return SceneDataFiles::SavePicture("BattleLogicTerrainData.SaveWayMapData", path, WayMapCells(), Width, Height);
}
