#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "core/ConfigBase.h"
#include "engine/core/Services.h"
#include "roles/SkillTab.h"

// The skill rows. The configuration loader makes the table without a file, so in a running game
// its own rows stay empty and every row is asked of the scripts ("GetSkillTab") on each call; the
// rows of a table text are what a game without a Lua host reads.
class SkillConfig : public ConfigBase {
  MM_SHARED_DERIVED(SkillConfig, ConfigBase)

 public:
  static inline engine::PerEngine<std::shared_ptr<SkillConfig>> Instance;

  // With a Lua host: the first result of "GetSkillTab"(id), null when the function is missing or
  // answers nothing or nil; an answer that is no SkillTab, or a failing script, throws to the
  // caller. Without a host: the table's own row. Nothing is cached.
  std::shared_ptr<SkillTab> GetTab(int32_t id) const;
  // The id of a random shown skill of that profession among the table's own rows, -1 when none.
  int32_t RandomSkillByPro(int32_t nPro) const;

 protected:
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<SkillTab>(line, titles);
  }
};
