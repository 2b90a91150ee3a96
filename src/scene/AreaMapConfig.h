#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ConfigBase.h"
#include "engine/core/Services.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

// One area of a map in "Config/areamap.txt": its key colour in the map's area colour texture and
// the lighting, fog, sky, music and objects it brings. Columns are found by title.
class AreaMapTab : public TabBase {
  MM_SHARED_DERIVED(AreaMapTab, TabBase)

 public:
  int32_t MapID = 0;
  std::string Name;
  engine::Color AreaColor{1, 1, 1, 1};
  float Fog_Begin = 0;
  float Fog_End = 0;
  engine::Color Fog_Color{1, 1, 1, 1};
  engine::Color AmbientGround{1, 1, 1, 1};
  engine::Color AmbientSky{1, 1, 1, 1};
  engine::Color AmbientEquator{1, 1, 1, 1};
  engine::Color LightColor{1, 1, 1, 1};
  float LightInt = 0;
  engine::Color MLightColor{1, 1, 1, 1};
  float MLightInt = 0;
  int32_t SkyBoxID = 0;
  // Height, decay and density.
  engine::Vector3 SkyBoxFog{0, 0, 0};
  engine::Color VolumeLightColor{1, 1, 1, 1};
  float VolumeLightInt = 0;
  bool VLAvtive = false;
  bool HaloActive = false;
  std::string Music;
  bool LowDistance = false;
  std::optional<std::vector<std::string>> HideObj;
  std::optional<std::vector<std::string>> ShowObj;
  std::string AddObj;
  // Object name to the "_Color" the area gives it, in column order.
  std::vector<std::pair<std::string, engine::Color>> MaterialChangeColor;

  void LoadText() override;
};

// The area table; rows by id.
class AreaMapConfig : public ConfigBase {
  MM_SHARED_DERIVED(AreaMapConfig, ConfigBase)

 public:
  static inline engine::PerEngine<std::shared_ptr<AreaMapConfig>> Instance;
  std::shared_ptr<AreaMapTab> GetTab(int32_t id) const { return GetRow<AreaMapTab>(id); }
  // The first row of `vRangeList`, in its order, whose key colour matches `vColor` (ids without a
  // row skipped); null when none.
  std::shared_ptr<AreaMapTab> GetTabByAreaColorWithRange(const std::vector<int32_t>& vRangeList,
                                                         engine::Color vColor) const;
  // Red, green and blue each less than 0.1 apart; alpha is ignored.
  static bool ColorSame(engine::Color a, engine::Color b);

 protected:
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<AreaMapTab>(line, titles);
  }
};
