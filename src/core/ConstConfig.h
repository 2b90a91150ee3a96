#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/ConfigBase.h"
#include "engine/core/Services.h"

class ConstConfigTab : public TabBase {
  MM_SHARED_DERIVED(ConstConfigTab, TabBase)

 public:
  std::string key;
  std::string value;
  void LoadText() override;
};

// Key/value constants, "Config/ConstConfig.txt".
class ConstConfig : public ConfigBase {
  MM_SHARED_DERIVED(ConstConfig, ConfigBase)

 public:
  static inline engine::PerEngine<std::shared_ptr<ConstConfig>> Instance;

  std::map<std::string, std::string, std::less<>> m_Key;

  // Parses the text, then enters each row's key with its value. A key in two rows is a table
  // error (ConfigTableError); the keys entered before it stay.
  void Load(std::string_view text);
  // "" when the key is absent.
  std::string GetValue(std::string_view key) const;
  std::shared_ptr<ConstConfigTab> GetTab(int32_t id) const { return GetRow<ConstConfigTab>(id); }

 protected:
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<ConstConfigTab>(line, titles);
  }
};
