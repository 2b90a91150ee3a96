/*
 * Reads the performance budgets of a device class and keeps them usable when the table falls
 * short. LoadText fills a row and repairs a loading count below 1, and GetCurPlatformSetting picks
 * the row for the device; both fall back on BuiltIn.
 */
#include "presentation/PlatformSettingConfig.h"

#include "core/LogManager.h"

namespace {

// At least one asynchronous load must be allowed, or the loader would start none.
constexpr int32_t kMinLoadingCount = 1;

}  // namespace

void PlatformSettingTab::LoadText() {
  RoleMemSize = ReadFloat("RoleMemSize");
  AnimationCacheTime = ReadFloat("AnimationCacheTime");
  ResourceCacheTime = ReadFloat("ResourceCacheTime");
  EffectReleaseTime = ReadFloat("EffectReleaseTime");
  IsReleaseActionRes = ReadBool("IsReleaseActionRes");
  DeleteModel = ReadBool("DeleteModel");
  ModelQulity = ReadBool("ModelQulity");
  ModelEffectCount = ReadInt("ModelEffectCount");
  LoadingCount = ReadInt("LoadingCount");
  // Cleared first so that reading the row again drops names no longer listed; empty pieces, as in
  // "A||B", are skipped.
  needCacheUIPanel.clear();
  if (auto panels = ReadStringList("NeedCacheUIPanel", '|'))
    for (std::string& name : *panels)
      if (!name.empty()) needCacheUIPanel.insert(std::move(name));
  if (LoadingCount < kMinLoadingCount) {
    // Only row 3 takes the low-memory count: a 0 there becomes 5, while in row 2 or another row it
    // becomes 10. Id must be set before this runs.
    const int32_t fallback = BuiltIn(Id != PlatformSettingConfig::kLowMemRow)->LoadingCount;
    LogManager::LogError("platformSetting row " + std::to_string(Id) + ": LoadingCount " + std::to_string(LoadingCount) +
                         " is below 1; using " + std::to_string(fallback));
    LoadingCount = fallback;
  }
}

// Makes a new row per call. needCacheUIPanel stays empty, so a built-in row names no panel to
// cache.
std::shared_ptr<PlatformSettingTab> PlatformSettingTab::BuiltIn(bool isHighMem) {
  auto row = std::make_shared<PlatformSettingTab>();
  row->Id = isHighMem ? PlatformSettingConfig::kHighMemRow : PlatformSettingConfig::kLowMemRow;
  row->RoleMemSize = isHighMem ? 200 : 100;
  row->AnimationCacheTime = isHighMem ? 60 : 30;
  row->ResourceCacheTime = isHighMem ? 30 : 15;
  row->EffectReleaseTime = isHighMem ? 10 : 5;
  row->IsReleaseActionRes = !isHighMem;
  row->DeleteModel = false;
  row->ModelQulity = isHighMem;
  row->ModelEffectCount = isHighMem ? 10 : 5;
  row->LoadingCount = isHighMem ? 10 : 5;
  return row;
}

std::shared_ptr<PlatformSettingTab> PlatformSettingConfig::GetCurPlatformSetting(bool isHighMem) const {
  const int32_t id = isHighMem ? kHighMemRow : kLowMemRow;
  if (auto row = GetTab(id)) return row;
  LogManager::LogError(std::string(kFile) + " has no row " + std::to_string(id) + "; using the built-in budgets");
  return PlatformSettingTab::BuiltIn(isHighMem);
}
