#pragma once

#include <memory>
#include <string>

#include "core/ConfigBase.h"
#include "engine/core/Services.h"

// A teleport NPC row. No file is attached to this table and the loader does not build it.
class TeleportNpcTab : public TabBase {
  MM_SHARED_DERIVED(TeleportNpcTab, TabBase)

 public:
  std::string Surface;
  std::string name;
  int32_t teleport_type = 0;
  int32_t target_id = 0;

  void LoadText() override;
};

class TeleportNpcConfig : public ConfigBase {
  MM_SHARED_DERIVED(TeleportNpcConfig, ConfigBase)

 public:
  static inline engine::PerEngine<std::shared_ptr<TeleportNpcConfig>> Instance;
  std::shared_ptr<TeleportNpcTab> GetTab(int32_t id) const { return GetRow<TeleportNpcTab>(id); }

 protected:
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<TeleportNpcTab>(line, titles);
  }
};
