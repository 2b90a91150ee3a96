#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "core/ConfigBase.h"
#include "engine/core/Services.h"

// One row of "Config/platformSetting.txt": the budgets of one class of device (row 2 for devices
// with more than 2048 MB of memory, row 3 for the others).
class PlatformSettingTab : public TabBase {
  MM_SHARED_DERIVED(PlatformSettingTab, TabBase)

 public:
  float RoleMemSize = 0;
  float AnimationCacheTime = 0;
  float ResourceCacheTime = 0;
  float EffectReleaseTime = 0;
  bool IsReleaseActionRes = false;
  bool DeleteModel = false;
  bool ModelQulity = false;
  int32_t ModelEffectCount = 0;
  int32_t LoadingCount = 0;
  std::set<std::string, std::less<>> needCacheUIPanel;

  bool IsNeedCacheUIPanel(std::string_view panelName) const { return needCacheUIPanel.contains(panelName); }

  void LoadText() override;

  // The built-in row of a device class, used when the table lacks it: the values the package ships.
  static std::shared_ptr<PlatformSettingTab> BuiltIn(bool isHighMem);
};

class PlatformSettingConfig : public ConfigBase {
  MM_SHARED_DERIVED(PlatformSettingConfig, ConfigBase)

 public:
  static constexpr const char* kFile = "Config/platformSetting.txt";
  static constexpr int32_t kHighMemRow = 2;
  static constexpr int32_t kLowMemRow = 3;
  static inline engine::PerEngine<std::shared_ptr<PlatformSettingConfig>> Instance;

  std::shared_ptr<PlatformSettingTab> GetTab(int32_t id) const { return GetRow<PlatformSettingTab>(id); }
  // Row 2 for a high-memory device, row 3 otherwise; a missing row gives the built-in one (an
  // error logged), so the budgets are never empty.
  std::shared_ptr<PlatformSettingTab> GetCurPlatformSetting(bool isHighMem) const;

 protected:
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<PlatformSettingTab>(line, titles);
  }
};
