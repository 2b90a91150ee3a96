/*
 * Turns a language text into rows indexed by key hash and finds a row by hashing the asked key.
 * LoadLanguageConfig starts the parse, LoadTab files each row in tabs, and GetTab and FindText
 * read them back.
 */
#include "ui/LanguageConfig.h"

#include "core/StringHashKeys.h"
#include "engine/text/StringUtil.h"
#include "engine/text/Utf.h"


void LanguageTab::LoadText() {
  Key = ReadString("Key");
  Text = engine::Replace(ReadView("Text"), "\\n", "\n");
  ConfigStyle = ReadInt("FontStyle");
}

bool LanguageConfig::HoldsHanCharacter(std::string_view text) {
  bool found = false;
  engine::ForEachUtf16Unit(text, [&found](char16_t unit) {
    // Characters above U+FFFF arrive as surrogate units, 0xD800 and up, so they do not count.
    if (unit >= 0x4E00 && unit <= 0x9FA5) found = true;
  });
  return found;
}

std::shared_ptr<LanguageTab> LanguageConfig::GetTab(std::string_view key) const {
  if (!key.empty() && HoldsHanCharacter(key)) return nullptr;
  auto it = tabs.find(GetStringHash(key));
  return it == tabs.end() ? nullptr : it->second;
}

std::optional<std::string> LanguageConfig::FindText(std::string_view key) {
  const LanguageConfig* table = Instance.get();
  if (!table) return std::nullopt;
  auto row = table->GetTab(key);
  if (!row) return std::nullopt;
  return row->Text;
}

void LanguageConfig::LoadLanguageConfig(std::string_view text) {
  tabs.clear();
  StringHashKeys keys("language table");
  // The object lives on this stack frame, so keys_ has to be cleared on both ways out; otherwise a
  // later LoadTab would use a dangling pointer.
  keys_ = &keys;
  try {
    LoadConfig(text);
  } catch (...) {
    keys_ = nullptr;
    throw;
  }
  keys_ = nullptr;
}

std::shared_ptr<TabBase> LanguageConfig::LoadTab(std::string_view line, const ConfigTitleMap& titles) {
  auto row = std::make_shared<LanguageTab>();
  row->LoadFromText(line, titles);
  row->DeleteTitle();
  const int32_t hash = keys_ ? keys_->Key(row->Key) : GetStringHash(row->Key);
  row->Key.clear();
  tabs[hash] = std::move(row);
  return nullptr;
}
