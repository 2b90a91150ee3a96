// The first-run recommendation: a quality level for the device from the package's device list, else
// from its memory, stored as a preset before the stored settings are applied.
#include <string_view>

#include "control/KeyboardMsg.h"
#include "core/LogManager.h"
#include "engine/core/Application.h"
#include "engine/core/Prefs.h"
#include "engine/text/NumberParse.h"
#include "presentation/SystemSetting.h"
#include "resource/ResourceManager.h"

namespace {

// Runs once per preference store, guarded by a stored key. RecommendSetting gets the device list's
// text, AutoSetting turns it into a level from 0 to 3 and stores the matching preset, and
// InitGameFunction follows, so it finds the recommended values already stored. The load may finish
// later, so both steps sit in its callback.
constexpr int32_t kAndroidLowMemMb = 2049;

bool UnderPcAssistant() {
  const std::shared_ptr<KeyboardMsg>& keyboard = KeyboardMsg::Instance();
  return keyboard && keyboard->IsQwGameAssistant();
}

}  // namespace

// Walks the text once without copying it. For "A\t1\rB\t2" and model "B", the first line ends at
// 3, the second starts at 4 and gives 2.
int32_t SystemSetting::FindDeviceLevel(std::string_view text, std::string_view deviceModel) {
  // Lines end at a carriage return alone; a line feed after it starts the next line's name.
  std::size_t start = 0;
  // A text ending in a carriage return gives one last empty line, skipped below; without one,
  // start ends up past the size and the loop stops.
  while (start <= text.size()) {
    std::size_t end = text.find('\r', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    const std::size_t tab = line.find('\t');
    // Without a tab the whole line is the name; the level cell then stays empty and fails to
    // parse.
    if (line.substr(0, tab) != deviceModel) continue;
    std::string_view levelCell;
    if (tab != std::string_view::npos) {
      levelCell = line.substr(tab + 1);
      levelCell = levelCell.substr(0, levelCell.find('\t'));
    }
    int32_t level = 0;
    if (!engine::TryParseInt32(levelCell, level)) {
      LogManager::LogWarning(std::string(kDeviceList) + ": the line of \"" + std::string(deviceModel) +
                             "\" has no integer level; skipped");
      continue;
    }
    return level;
  }
  return 0;
}

bool SystemSetting::RecommendSetting() {
  if (engine::Prefs::HasKey("FirstSetting")) return false;
  // Stored before the load, so a second call returns false even while the list is still loading.
  engine::Prefs::SetInt("FirstSetting", 1);
  ResourceManager* resources = ResourceManager::Instance.get();
  if (!resources) {
    // Nothing can read the list: the memory rule decides at once.
    AutoSetting("");
    InitGameFunction();
    return true;
  }
  resources->LoadTextInStreamingAssets(kDeviceList, engine::Variant(), AsyncLoadUrlTextCallBack([](engine::Variant, std::string text) {
                                         AutoSetting(text);
                                         InitGameFunction();
                                       }));
  return true;
}

void SystemSetting::AutoSetting(const std::string& text) {
  int32_t level = text.empty() ? 0 : FindDeviceLevel(text, engine::SystemInfo::deviceModel());
  if (level == 0) {
    const engine::RuntimePlatform platform = engine::Application::platform();
    // A reported 2048 MB gives level 1, 2049 MB gives 2. Other platforms keep 0, which selects the
    // high preset.
    if (platform == engine::RuntimePlatform::Android)
      level = engine::SystemInfo::systemMemorySize() < kAndroidLowMemMb ? 1 : 2;
    else if (platform == engine::RuntimePlatform::IPhonePlayer)
      level = 2;
  }
  if (UnderPcAssistant()) level = 3;
  SetPresetOfLevel(level);
  // Level 0 means neither the list nor the platform decided, so no recommendation is recorded.
  if (level != 0) engine::Prefs::SetInt("RecommendType", level);
  // Comes after the preset, so that this resolution is the one left in the store.
  CheckScreenSize();
}

void SystemSetting::CheckScreenSize() {
  int32_t resolution = 2;
  // Tested before the platform, so Android under the assistant keeps the full size (2) instead of
  // three quarters (1).
  if (UnderPcAssistant()) resolution = 2;
  else if (engine::Application::platform() == engine::RuntimePlatform::Android) resolution = 1;
  engine::Prefs::SetInt("Resolution", resolution);
}
