#pragma once

#include <memory>
#include <vector>

#include "core/ConfigBase.h"
#include "engine/core/Services.h"
#include "ui/UiPorts.h"

// One label style of "Config/fontstyle.txt": font, size, outline or shadow, spacing, gradient or
// plain colour, font style and emoticon size. The label fields are those labels take
// (LabelStyleRow), so the UI facade reads a row as it stands.
class FontstyleTab : public TabBase, public LabelStyleRow {
  MM_SHARED_DERIVED(FontstyleTab, TabBase)

 public:
  using TabBase::Id;
  using effectInfo = LabelStyleRow::EffectInfo;
  int32_t EmotionSize = 0;
  // The gradient list parsed last ("gradientBottom" once the row is read).
  std::vector<int32_t> colorTemp;

  void LoadText() override;
};

class FontStyleConfig : public ConfigBase {
  MM_SHARED_DERIVED(FontStyleConfig, ConfigBase)

 public:
  static inline engine::PerEngine<std::shared_ptr<FontStyleConfig>> Instance;
  std::shared_ptr<FontstyleTab> GetTab(int32_t id) const { return GetRow<FontstyleTab>(id); }

 protected:
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<FontstyleTab>(line, titles);
  }
};
