/*
 * Gives the mineral point table its row type. LoadTab passes a text line and the column titles to
 * LoadRow for a MineRandomNpcTab, whose LoadText picks out the columns, and GetTab fetches a row
 * by id as that same type.
 */
#pragma once

#include <memory>
#include <string>

#include "core/ConfigBase.h"
#include "engine/core/Services.h"

// One mineral point of "Config/minerals_point.txt".
class MineRandomNpcTab : public TabBase {
  MM_SHARED_DERIVED(MineRandomNpcTab, TabBase)

 public:
  std::string Surface;
  std::string name;

  void LoadText() override;
};

class MineNpcConfig : public ConfigBase {
  MM_SHARED_DERIVED(MineNpcConfig, ConfigBase)

 public:
  static inline engine::PerEngine<std::shared_ptr<MineNpcConfig>> Instance;
  std::shared_ptr<MineRandomNpcTab> GetTab(int32_t id) const { return GetRow<MineRandomNpcTab>(id); }

 protected:
  // The type named here and the one in GetTab must stay the same, since rows are handed out as
  // what GetTab names.
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<MineRandomNpcTab>(line, titles);
  }
};
