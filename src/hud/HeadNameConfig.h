#pragma once

#include <memory>

#include "core/ConfigBase.h"
#include "engine/core/Services.h"

// One role kind of "Config/HeadName.txt" (its id a HeadName::HeadType): the label styles of its
// name, title and guild lines.
class HeadNameTab : public TabBase {
  MM_SHARED_DERIVED(HeadNameTab, TabBase)

 public:
  int32_t Type = 0;
  int32_t Name = 0;
  int32_t Title = 0;
  int32_t Guild = 0;
  int32_t FightName = 0;
  int32_t FightTitle = 0;
  int32_t FightGuild = 0;

  void LoadText() override;
};

class HeadNameConfig : public ConfigBase {
  MM_SHARED_DERIVED(HeadNameConfig, ConfigBase)

 public:
  static inline engine::PerEngine<std::shared_ptr<HeadNameConfig>> Instance;
  std::shared_ptr<HeadNameTab> GetTab(int32_t id) const { return GetRow<HeadNameTab>(id); }

 protected:
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<HeadNameTab>(line, titles);
  }
};
