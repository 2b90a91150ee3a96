/*
 * Fills a MapTab from one row of the map table and parses its links to other maps. LoadText reads
 * the columns by title and hands the ChangeMapList cell to ReadChangeMapList, whose ordered result
 * ChangeMapPoint searches later. A malformed link raises ConfigTableError out of LoadText, while a
 * cubemap cell with too few values falls back to a default point.
 */
#include "core/MapConfig.h"

#include <algorithm>

#include "engine/text/NumberParse.h"


void MapTab::LoadText() {
  Path = ReadString("ClientPath");
  PathNight = ReadString("ClientPathNight");
  AreaMapIDList = ReadList<int32_t>(ReadView("areamapid"));
  AreaMapIDListNight = ReadList<int32_t>(ReadView("areamapidnight"));
  map_detail_type = ReadInt("map_detail_type");
  MoveDataPath = ReadString("ClientMoveData");
  PathDataPath = ReadString("ClientPathData");
  FishingDataPath = ReadString("ClientFishData");
  PvpAreaDataPathPVE = ReadString("ClientPvpAreaDataPve");
  PvpAreaDataPathPVP = ReadString("ClientPvpAreaDataPvp");
  ClientCameraPath = ReadString("ClientCameraPathData");
  Width = ReadInt("width");
  Height = ReadInt("height");
  AreaMapTexture = ReadString("areamaptexture");
  MapTexture = ReadString("maptexture");
  nMapType = ReadInt("map_type");
  BitPlane = ReadInt("belong_bitplane_id");
  ChangeType = ReadInt("change_type");
  use_low_model = ReadInt("use_low_model");
  FindPathWayPointLength = ReadFloat("FindPathWayPointLength");
  SceneMusic = ReadStringList("SceneMusic", '|');
  FlyLimit = ReadFloat("fly_height");
  ClientPrefab = ReadStringList("client_prefab", '|');
  auto cube = ReadFloatList("cubemap", '|');
  // The list may be absent, so it is tested before its size. Values after the second are ignored:
  // "800|600|5" gives (800, 600).
  CubeMapPos = cube && cube->size() >= 2 ? engine::Vector2((*cube)[0], (*cube)[1]) : engine::Vector2(400, 400);
  ChangeMapList = ReadChangeMapList(ReadView("ChangeMapList"));
  isRyxHighLoad = ReadInt("is_ryx_high_load");
}

// The reader merges repeated IDs, so the first match is the only one.
std::optional<engine::Vector2> MapTab::ChangeMapPoint(int32_t map) const {
  for (const auto& [id, point] : ChangeMapList)
    if (id == map) return point;
  return std::nullopt;
}

// The cell "12;3.5;8|7;1;2|12;4;9" gives map 12 at (4, 9), then map 7 at (1, 2).
std::vector<std::pair<int32_t, engine::Vector2>> MapTab::ReadChangeMapList(std::string_view cell) {
  std::vector<std::pair<int32_t, engine::Vector2>> links;
  config_text::ForEachPiece(cell, "|", [&](std::string_view item) {
    // A stray '|' (an empty item) links nothing.
    if (item.empty()) return;
    std::string_view parts[3];
    std::size_t count = 0;
    config_text::ForEachPiece(item, ";", [&](std::string_view p) {
      // Counting goes on past three while storing stops, so extra parts cannot overrun the array
      // and are ignored: "5;1;2;9" reads as "5;1;2".
      if (count < 3) parts[count] = p;
      ++count;
    });
    int32_t map = 0;
    float x = 0, y = 0;
    if (count < 3 || !engine::TryParseInt32(parts[0], map) || !engine::TryParseFloat(parts[1], x) ||
        !engine::TryParseFloat(parts[2], y))
      throw ConfigTableError("column \"ChangeMapList\": \"" + std::string(item) + "\" is not map;x;y");
    const auto known = std::find_if(links.begin(), links.end(), [&](const auto& l) { return l.first == map; });
    if (known != links.end()) known->second = engine::Vector2(x, y);
    else links.emplace_back(map, engine::Vector2(x, y));
  });
  return links;
}
