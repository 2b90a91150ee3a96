/*
 * Describes one title row and the table that holds such rows: LoadTab builds a TitleTab from a
 * line of text, and GetTab looks one up by id.
 */
#pragma once

#include <memory>
#include <string>

#include "core/ConfigBase.h"
#include "engine/core/Services.h"

// One title of "Config/title.txt".
class TitleTab : public TabBase {
  MM_SHARED_DERIVED(TitleTab, TabBase)

 public:
  std::string Name;
  std::string Desc;
  std::string Texiao;        // effect shown over the player
  std::string HeadNameText;  // text key of the title line
  int32_t HeadNameTextStyle = 0;
  bool ForceShow = false;

  void LoadText() override;
};

class TitleConfig : public ConfigBase {
  MM_SHARED_DERIVED(TitleConfig, ConfigBase)

 public:
  static inline engine::PerEngine<std::shared_ptr<TitleConfig>> Instance;
  std::shared_ptr<TitleTab> GetTab(int32_t id) const { return GetRow<TitleTab>(id); }

 protected:
  // GetTab asks for the same row type that is built here, so a new row type has to be set in both.
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<TitleTab>(line, titles);
  }
};
