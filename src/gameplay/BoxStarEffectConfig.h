#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ConfigBase.h"
#include "engine/core/Services.h"
#include "engine/math/Vector2.h"

// One star drawing of "Config/box_star_effect.txt": the points in paper-picture pixels (origin
// top left, y down), the number naming each point's pictures and effects, the paper, the effects
// and whether a chest opens once the paper has burnt.
class BoxStarEffectTab : public TabBase {
  MM_SHARED_DERIVED(BoxStarEffectTab, TabBase)
 public:
  // Parallel lists: entry i of both is point i. Absent when the cell is missing or empty.
  std::optional<std::vector<engine::Vector2>> PositionList;
  std::optional<std::vector<int32_t>> PointPathList;
  std::string TexturePath;
  bool IsOpenBox = false;
  bool IsShowFinger = false;
  std::string LineText;
  std::string FingerEffect;
  std::string MouseEffect;
  std::string ActiveEffect;  // with "{0}" for the point's number
  std::string LineEffect;
  std::string FireEffect;  // with "{0}" for the point's number
  std::string FinishEffect;

  // The number of points when the row can be played: at least two, both lists as long; else 0.
  std::size_t PlayablePoints() const;

  void LoadText() override;

  // "x;y|x;y": an item without ';' or with a part that is no number is skipped with a warning
  // naming `where`. Nothing for an empty cell.
  static std::optional<std::vector<engine::Vector2>> ParsePositions(std::string_view cell, std::string_view where);
  // "3|x|5": an item that is no integer reads 0. Nothing for an empty cell.
  static std::optional<std::vector<int32_t>> ParsePointNumbers(std::string_view cell);
};

// The star drawings by row id.
class BoxStarEffectConfig : public ConfigBase {
  MM_SHARED_DERIVED(BoxStarEffectConfig, ConfigBase)
 public:
  static inline engine::PerEngine<std::shared_ptr<BoxStarEffectConfig>> Instance;

  std::shared_ptr<BoxStarEffectTab> GetTab(int32_t id) const { return GetRow<BoxStarEffectTab>(id); }

 protected:
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<BoxStarEffectTab>(line, titles);
  }
};
