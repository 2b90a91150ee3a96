#pragma once

#include <utility>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ConfigBase.h"
#include "engine/math/Vector2.h"
#include "engine/core/Services.h"

// One map of "Config/map.txt".
class MapTab : public TabBase {
  MM_SHARED_DERIVED(MapTab, TabBase)

 public:
  std::string Path;
  std::string PathNight;  // empty: no night scene
  std::vector<int32_t> AreaMapIDList;
  std::vector<int32_t> AreaMapIDListNight;
  int32_t map_detail_type = 0;
  std::string MoveDataPath;
  std::string PathDataPath;
  std::string FishingDataPath;
  std::string PvpAreaDataPathPVE;
  std::string PvpAreaDataPathPVP;
  std::string ClientCameraPath;
  int32_t Width = 0;
  int32_t Height = 0;
  std::string AreaMapTexture;
  std::string MapTexture;
  int32_t nMapType = 0;
  int32_t BitPlane = 0;
  int32_t ChangeType = 0;
  int32_t use_low_model = 0;
  float FindPathWayPointLength = 0;
  std::optional<std::vector<std::string>> SceneMusic;  // none: no scene music
  float FlyLimit = 0;
  std::optional<std::vector<std::string>> ClientPrefab;
  engine::Vector2 CubeMapPos{400, 400};
  // Target map ID and the ground-plane point where the way to it leaves this map, in the column's
  // order (routes are searched in that order); a repeated ID keeps its first place and last point.
  std::vector<std::pair<int32_t, engine::Vector2>> ChangeMapList;
  int32_t isRyxHighLoad = 0;

  void LoadText() override;
  // The exit point toward map id, none when this map has no way there.
  std::optional<engine::Vector2> ChangeMapPoint(int32_t map) const;

 private:
  static std::vector<std::pair<int32_t, engine::Vector2>> ReadChangeMapList(std::string_view cell);
};

class MapConfig : public ConfigBase {
  MM_SHARED_DERIVED(MapConfig, ConfigBase)

 public:
  static inline engine::PerEngine<std::shared_ptr<MapConfig>> Instance;
  std::shared_ptr<MapTab> GetTab(int32_t id) const { return GetRow<MapTab>(id); }

 protected:
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<MapTab>(line, titles);
  }
};
