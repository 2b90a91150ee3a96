#pragma once

#include <memory>

#include "core/ConfigBase.h"
#include "engine/core/Services.h"

// One row of "Config/SoundConfig.txt": the limits of one category of skill sounds (the row's ID
// is the category's `SoundType` value).
class SoundConfigTab : public TabBase {
  MM_SHARED_DERIVED(SoundConfigTab, TabBase)

 public:
  // How many sounds of the category may run at once.
  int32_t limitCount = 0;
  // What the skill code multiplies the effects volume by for the category's sounds.
  float volumeScale = 1;

  void LoadText() override;
};

// The skill sound limits by category.
class SoundConfig : public ConfigBase {
  MM_SHARED_DERIVED(SoundConfig, ConfigBase)

 public:
  static constexpr const char* kFile = "Config/SoundConfig.txt";
  static inline engine::PerEngine<std::shared_ptr<SoundConfig>> Instance;

  std::shared_ptr<SoundConfigTab> GetTab(int32_t id) const { return GetRow<SoundConfigTab>(id); }

 protected:
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<SoundConfigTab>(line, titles);
  }
};
