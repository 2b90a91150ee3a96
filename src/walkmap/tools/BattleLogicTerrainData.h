#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/text/SlotDictionary.h"
#include "walkmap/SceneData.h"

// The older, outline-only collision map of a scene: collider lines grouped into typed areas (the
// first the outer walkable boundary), their line tree, a move with one slide, walkable tests and
// jump-area rays, and its own file (the collision map file, int32 counts, no header):
//   int32 width, height; int32 C; C x (float32 x1, y1, x2, y2);
//   int32 A; A x (int32 type, int32 door id, bool jump direction, int32 k, k x int32 line id);
//   and, in some files, a trailing int32 n with n x 3 int32, which nothing reads.
// Its lines and areas are the walk map's, with the jump direction besides; a ray reports the
// first line crossed in the tree node's id order (not the nearest), and multilayer lines block.
// Only the map tools use it.
class BattleLogicTerrainData {
 public:
  using Vector2 = engine::Vector2;
  using AreaTypeEnum = SceneData::AreaTypeEnum;
  using ColliderHit = SceneData::ColliderHit;
  using DoorTable = SceneData::DoorTable;
  using TerriainColliderAABB = SceneData::TerriainColliderAABB;

  struct TerrainColliderLine : SceneData::TerrainColliderLine {
    bool JumpDirection = false;

    TerrainColliderLine() = default;
    TerrainColliderLine(Vector2 p1, Vector2 p2) : SceneData::TerrainColliderLine(p1, p2) {}
    // Jump lines pass unless jump; a door line passes when door holds its id as opened.
    bool RayCast(Vector2 start, Vector2 end, ColliderHit* hit, const DoorTable* door, bool jump) const;
  };

  // A walk-map area whose parameter is its door id.
  struct TerrainColliderArea : SceneData::TerrainColliderArea {
    bool JumpDirection = false;
    int32_t DoorId() const { return AreaParam; }
  };

  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<TerrainColliderArea> MoveAreaData;
  std::unordered_map<int32_t, std::size_t> DoorDic;       // door id (> 0) -> index in MoveAreaData
  std::unordered_map<int32_t, std::size_t> PointMoveDic;  // emptied on load; nothing fills it
  engine::SlotDictionary<int32_t, TerrainColliderLine> lineData;
  ColliderHit jumpAreaHit;  // reset by every ray cast; nothing sets it

  // Replaces the map with a collision map file, then builds the tree. A short or malformed file,
  // or an area naming a missing line, is reported and leaves the map as it was.
  bool LoadData(std::span<const uint8_t> bytes);
  // The collision map file; heightmap changes nothing. Refuses (logged) areas naming lines that
  // are not there and line ids that are not 0 ... count - 1; writes through a temporary file.
  bool SaveData(const std::string& path, bool heightmap) const;
  bool Bytes(std::vector<uint8_t>& out, std::string& error) const;
  // Builds the line tree from lineData; ray casts before it find nothing.
  void Init();

  bool RayCastAll(Vector2 start, Vector2 end, ColliderHit* hit, const DoorTable* openedDoor, bool jump = false);
  Vector2 MovePosition(Vector2 start, Vector2 end, float r, const DoorTable* door);
  bool IsPositionCanMove(Vector2 pos, const DoorTable* openedDoor) const;
  bool IsPositionCanMove(Vector2 pos) const;
  // The first inner area (not a door) holding pos, else area 0; null, logged, with no areas.
  const TerrainColliderArea* GetCurArea(Vector2 pos) const;
  const TerrainColliderArea* GetCurJumpArea(Vector2 pos) const;
  // Where a ray from start along dir leaves the area, 2 further on; the zero vector if nowhere.
  Vector2 RayCastJumpArea(const TerrainColliderArea& area, Vector2 start, Vector2 dir) const;
  // Clips the area against every other area that is not a door (both with two corners or more).
  void ClipJumpArea(TerrainColliderArea& area);
  // The picture of the unit grid of Width x Height cells: red where a line other than Jump and
  // Door blocks a cell (multilayer lines count), black elsewhere.
  bool SaveWayMapData(const std::string& path) const;
  std::vector<bool> WayMapCells() const;

 private:
  Vector2 SecondMovePosition(Vector2 start, Vector2 end, float r, const DoorTable* door);

  // The lines' quad tree, kept in a walk map of the same lines: its nodes list the same ids.
  SceneData tree;
  bool hasTree = false;
};
