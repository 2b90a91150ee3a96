#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/ConfigBase.h"
#include "engine/core/Services.h"

// One row of "Config/LoadingTips.txt": the tips of a player level.
class LoadingTipsTab : public TabBase {
  MM_SHARED_DERIVED(LoadingTipsTab, TabBase)

 public:
  int32_t Level = 0;
  // Text keys; read for the scripts, the loading screen always shows "Asia_C_4".
  std::vector<std::string> Keys;

  void LoadText() override;
};

// The loading tips by player level.
class LoadingTipsConfig : public ConfigBase {
  MM_SHARED_DERIVED(LoadingTipsConfig, ConfigBase)

 public:
  static constexpr const char* kFile = "Config/LoadingTips.txt";
  static inline engine::PerEngine<std::shared_ptr<LoadingTipsConfig>> Instance;

  std::shared_ptr<LoadingTipsTab> GetTab(int32_t id) const { return GetRow<LoadingTipsTab>(id); }

 protected:
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<LoadingTipsTab>(line, titles);
  }
};
