// Configuration tables ("Config/<Name>.txt", the panel and language tables, the whole-text steps)
// as a package or a patch ships them: "<table class>\0<text>".
#include <algorithm>

#include "FuzzSupport.h"
#include "core/ConfigLoader.h"
#include "core/ConfigTableFactory.h"
#include "core/TabBase.h"
#include "ui/LanguageConfig.h"
#include "ui/UIPanelConfig.h"

namespace {
void UseRows(ConfigBase& table) {
  table.GetMaxTabId();
  // Rows keep no pointers into the text they were cut from.
  for (const auto& [id, row] : table.GetAllTab())
    if (row->Id != id || !row->Data.empty()) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Session session;
  fuzz::Input in(data, size);
  const std::string name(in.Part());  // the table class, as the loader's list names it
  std::string_view text = in.Take();
  auto isText = [&](const ConfigLoadStep& s) { return name == s.className; };
  const auto& texts = ConfigLoader::TextSteps();
  try {
    if (std::any_of(texts.begin(), texts.end(), isText)) {
      ConfigTableFactory::RunTextStep(name, text);
    } else if (name == "UIPanelConfig") {
      auto panels = UIPanelConfig::New();
      panels->LoadConfig(text);
      UseRows(*panels);
      UIPanelConfig::Find("UIDialog");
    } else if (name == "LanguageConfig") {
      auto language = LanguageConfig::New();
      language->LoadConfig(text);
      UseRows(*language);
      LanguageConfig::FindText("startup_fatal_config");
    } else {
      // Any other name: its own table class, or a generic table of that name.
      auto table = ConfigTableFactory::MakeTable(name);
      table->LoadConfig(text);
      UseRows(*table);
    }
  } catch (const ConfigTableError&) {
  }
  UIPanelConfig::Instance.reset();
  LanguageConfig::Instance.reset();
  return 0;
}
