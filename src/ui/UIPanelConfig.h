#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/ConfigBase.h"
#include "engine/core/Services.h"

namespace engine {
class Engine;
}

// One panel of "Config/UIPanel.txt".
class UIPanelTab : public TabBase {
  MM_SHARED_DERIVED(UIPanelTab, TabBase)

 public:
  std::string Name;
  std::string PanelRes;
  int32_t Layer = 0;
  bool FullScreen = false;
  bool LuaPanel = false;
  bool ReconnectRefresh = false;
  bool AutoClose = false;
  int32_t Blur = 0;
  int32_t OpenType = 0;
  std::vector<std::string> DependentList;

  void LoadText() override;
};

// The panel table; rows by ID and by panel name.
class UIPanelConfig : public ConfigBase {
  MM_SHARED_DERIVED(UIPanelConfig, ConfigBase)

 public:
  static inline engine::PerEngine<std::shared_ptr<UIPanelConfig>> Instance;
  static std::shared_ptr<UIPanelConfig> New() { return NewConfigInstance<UIPanelConfig>(); }

  std::unordered_map<std::string, std::shared_ptr<UIPanelTab>> nameDic;

  std::shared_ptr<UIPanelTab> GetTab(int32_t id) const { return GetRow<UIPanelTab>(id); }
  // The row of that panel name, or null.
  std::shared_ptr<UIPanelTab> GetTab(std::string_view name) const;
  // Rows enumerated later replace earlier ones of the same name.
  void InitNameDic();

  // The current table's row of that name, or null when there is no table.
  static std::shared_ptr<UIPanelTab> Find(std::string_view name);
  // Makes the resource manager build and read this table.
  static void InstallPanelTable(engine::Engine& engine);

 protected:
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<UIPanelTab>(line, titles);
  }
};
