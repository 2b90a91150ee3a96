#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"

// One placed object of a scene (monster, scene item, function object, teleport or mine).
struct TerrainSceneObj {
  int32_t Id = 0;
  int32_t BattleId = 0;
  engine::Vector3 Pos;
  engine::Vector3 eulerAngle;
  int32_t hateGroupId = 0;
  int32_t revange = 0;
  int32_t aiId = 0;
  int32_t pathId = 0;
  float Scale = 1;
};

// The map tools' placement of a scene's objects, and its text file: a count line
// "<monsters>,<scene items>,<function objects>,<teleports>,<mines>", then one line of 13
// comma-separated fields per object, block by block in that order.
class SceneTerrainObjData {
 public:
  std::vector<TerrainSceneObj> monsterObjs;
  std::vector<TerrainSceneObj> sceneItemObjs;
  std::vector<TerrainSceneObj> funcObjs;
  std::vector<TerrainSceneObj> teleportObjs;
  std::vector<TerrainSceneObj> mineObjs;

  // The placement text of the five lists.
  std::string Text() const;
  // Writes Text() through a temporary file; false, logged, when it cannot be written.
  bool SaveData(const std::string& path) const;
  // Replaces the five lists with the text's records (UTF-8, a byte-order mark allowed; lines end
  // in LF, CR LF or CR). A count line of four fields carries no mines. A field that is not a
  // number or fewer lines than announced are reported and leave the lists as they were.
  bool LoadData(std::span<const uint8_t> bytes);
};
