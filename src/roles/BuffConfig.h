#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ConfigBase.h"
#include "engine/core/Services.h"

// One buff of "Config/buff.txt": the skill actions played while it lasts and its warning ring.
class BuffTab : public TabBase {
  MM_SHARED_DERIVED(BuffTab, TabBase)

 public:
  // Entry 0 is the default; a player in Q mode n plays entry n when there is one.
  std::optional<std::vector<int32_t>> ActionId;
  // The link effects, chosen by the link index the server sends.
  std::optional<std::vector<int32_t>> SpActionId;
  bool Warning = false;  // shows a warning ring around the role when the buff starts
  float WarningRadius = 0;
  std::string WarningMat;

  void LoadText() override;
};

class BuffConfig : public ConfigBase {
  MM_SHARED_DERIVED(BuffConfig, ConfigBase)

 public:
  static inline engine::PerEngine<std::shared_ptr<BuffConfig>> Instance;
  std::shared_ptr<BuffTab> GetTab(int32_t id) const { return GetRow<BuffTab>(id); }

 protected:
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<BuffTab>(line, titles);
  }
};
