/*
 * Describes one transformation row and the table that holds such rows: LoadTab builds a
 * TransformTab from a line of text, and GetTab looks one up by id.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ConfigBase.h"
#include "engine/core/Services.h"

// One transformation of "Config/transform.txt".
class TransformTab : public TabBase {
  MM_SHARED_DERIVED(TransformTab, TabBase)

 public:
  // Role description paths of the transformed look, by display mode.
  std::optional<std::vector<std::string>> Surface;
  float Scale = 0;

  void LoadText() override;
};

class TransformConfig : public ConfigBase {
  MM_SHARED_DERIVED(TransformConfig, ConfigBase)

 public:
  static inline engine::PerEngine<std::shared_ptr<TransformConfig>> Instance;
  std::shared_ptr<TransformTab> GetTab(int32_t id) const { return GetRow<TransformTab>(id); }

 protected:
  // GetTab asks for the same row type that is built here, so a new row type has to be set in both.
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<TransformTab>(line, titles);
  }
};
