#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/ConfigBase.h"
#include "engine/core/Services.h"

// One fishing spot of "Config/fish_result.txt": a circle on a map's ground plane.
class FishingTab : public TabBase {
  MM_SHARED_DERIVED(FishingTab, TabBase)
 public:
  int32_t MapId = 0;
  float Range = 0;  // radius in world units
  float PosX = 0;
  float PosY = 0;

  void LoadText() override;
};

// The fishing spots of every map, rows by ID.
class FishingConfig : public ConfigBase {
  MM_SHARED_DERIVED(FishingConfig, ConfigBase)
 public:
  static inline engine::PerEngine<std::shared_ptr<FishingConfig>> Instance;

  std::shared_ptr<FishingTab> GetTab(int32_t id) const { return GetRow<FishingTab>(id); }
  // A new list of the map's spots in row order; empty when the map has none.
  std::vector<std::shared_ptr<FishingTab>> GetMapTab(int32_t map) const;

 protected:
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<FishingTab>(line, titles);
  }
};

// One NPC position of the function-NPC table.
class FunctionNpcTab : public TabBase {
  MM_SHARED_DERIVED(FunctionNpcTab, TabBase)
 public:
  std::string Surface;
  std::string name;
  int32_t MapId = 0;
  float PosX = 0;
  float PosY = 0;

  void LoadText() override;
};

// NPC positions per map, with a write-back of the rows' map and position into a table file for
// the makers' tools. The game never loads or saves it.
class FunctionNpcConfig : public ConfigBase {
  MM_SHARED_DERIVED(FunctionNpcConfig, ConfigBase)
 public:
  static inline engine::PerEngine<std::shared_ptr<FunctionNpcConfig>> Instance;

  std::shared_ptr<FunctionNpcTab> GetTab(int32_t id) const { return GetRow<FunctionNpcTab>(id); }
  // Rewrites the cells of the columns MapId, PosX and PosY of every line whose id the table
  // holds, every other line and cell as it stood. The file is replaced through a temporary file
  // beside it; a line whose id is no integer, a known row's line too short for those columns or
  // a title line without them leaves the file as it was (false, with an error).
  bool SaveConfig(const std::string& path) const;

 protected:
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<FunctionNpcTab>(line, titles);
  }
};
