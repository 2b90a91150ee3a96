#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "core/ConfigBase.h"
#include "engine/core/Services.h"
#include "roles/MonsterTab.h"

// The monster table. Its rows come from the scripts: while the Lua host runs, every lookup asks
// the script function "GetMonsterTab"(id) anew and the own store is not read; without a host
// the own store answers. The configuration loader makes it without a text, so its store stays
// empty unless rows are added to it.
class MonsterConfig : public ConfigBase {
  MM_SHARED_DERIVED(MonsterConfig, ConfigBase)

 public:
  using Rows = std::map<int32_t, std::shared_ptr<MonsterTab>>;
  static inline engine::PerEngine<std::shared_ptr<MonsterConfig>> Instance;

  // The row of that id, or null. A script that fails or answers with something other than a
  // monster row gives null, and is logged (a wrong answer once for each id).
  std::shared_ptr<MonsterTab> GetTab(int32_t id) const;
  // Every row of the own store of that kind (shared, not copied); none for kind 5.
  std::optional<Rows> GetNPCByType(int32_t type) const;

 protected:
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<MonsterTab>(line, titles);
  }

 private:
  mutable std::set<int32_t> reportedForeign_;
};
