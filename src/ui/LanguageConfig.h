#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/ConfigBase.h"
#include "engine/core/Services.h"

class StringHashKeys;

// One text of a language table. The key is only kept until the row is indexed: rows are found
// by the key's hash alone.
class LanguageTab : public TabBase {
  MM_SHARED_DERIVED(LanguageTab, TabBase)

 public:
  std::string Key;
  // Every two-character sequence backslash "n" of the cell is a line break here.
  std::string Text;
  // The label style of labels filled from this key; 0 = none.
  int32_t ConfigStyle = 0;

  void LoadText() override;
};

// The language table of one language ("Config/Language_<language>.txt"): rows by key hash. The
// id map of ConfigBase stays empty.
class LanguageConfig : public ConfigBase {
  MM_SHARED_DERIVED(LanguageConfig, ConfigBase)

 public:
  // The table in force, or null before the first table has arrived.
  static inline engine::PerEngine<std::shared_ptr<LanguageConfig>> Instance;

  // A table made this way is in force at once.
  static std::shared_ptr<LanguageConfig> New() { return NewConfigInstance<LanguageConfig>(); }

  // Rows by ConfigBase::GetStringHash of their key; two keys of one hash share a slot, and the
  // later row of the text wins it.
  std::unordered_map<int32_t, std::shared_ptr<LanguageTab>> tabs;

  // The row of the key, or null. A key holding a character from U+4E00 to U+9FA5 is already
  // text and never has a row.
  std::shared_ptr<LanguageTab> GetTab(std::string_view key) const;
  // Fills the table from a language table text (rows cut at CR LF, titles on the first line).
  void LoadLanguageConfig(std::string_view text);

  // Whether the text holds a character from U+4E00 to U+9FA5.
  static bool HoldsHanCharacter(std::string_view text);
  // The row's text of the key in the table in force; none without a table or a row.
  static std::optional<std::string> FindText(std::string_view key);

 protected:
  // Indexes the row itself and hands nothing back, so the id map stays empty.
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override;

 private:
  StringHashKeys* keys_ = nullptr;  // only while a text is loaded
};
