#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ConfigBase.h"
#include "engine/core/Services.h"

// One chat emoticon of "Config/UIExpression.txt": the sprite name and its animation frames,
// sprites of the emoticon atlas named "<SpriteName>_<frame>".
class UIExpressionTab : public TabBase {
  MM_SHARED_DERIVED(UIExpressionTab, TabBase)

 public:
  // Display size in pixels and seconds per frame; the table has no columns for them.
  int32_t Width = 0;
  int32_t Height = 0;
  float Time = 0;
  std::string SpriteName;
  // In playing order; none for an empty cell.
  std::optional<std::vector<int32_t>> FrameIndex;

  void LoadText() override;
};

class UIExpressionConfig : public ConfigBase {
  MM_SHARED_DERIVED(UIExpressionConfig, ConfigBase)

 public:
  static inline engine::PerEngine<std::shared_ptr<UIExpressionConfig>> Instance;
  // By sprite name, an exact match.
  std::map<std::string, std::shared_ptr<UIExpressionTab>, std::less<>> allTabsName;

  std::shared_ptr<UIExpressionTab> GetTab(int32_t id) const { return GetRow<UIExpressionTab>(id); }
  std::shared_ptr<UIExpressionTab> GetTab(std::string_view sprite) const;
  // Loads the table and rebuilds the sprite-name index. A sprite name on two rows keeps its
  // first row there and is reported once.
  void LoadConfigInit(std::string_view text);

 protected:
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<UIExpressionTab>(line, titles);
  }
};
