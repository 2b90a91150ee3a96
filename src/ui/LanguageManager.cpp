/*
 * Brings the table of CurLanguage into force by two routes. Awake requests the file from the
 * resource manager and finishes in OnLanguageLoaded, while LoadLanguage reads it at once through
 * the core's text source. Both hand the text to InstallTable, which parses it before touching
 * LanguageConfig::Instance. CurLanguage is static state shared by both routes and names the file,
 * so it must be set before either starts.
 */
#include "ui/LanguageManager.h"

#include <memory>

#include "core/CorePorts.h"
#include "core/LogManager.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "engine/core/Reflect.h"
#include "engine/text/StringUtil.h"
#include "resource/ResourceManager.h"
#include "resource/ResourcePorts.h"
#include "ui/LanguageConfig.h"
#include "ui/UIManager.h"
#include "ui/UITools.h"

void LanguageManager::Awake() {
  std::string stored = engine::Prefs::GetString(LanguagePrefKey);
  // With no stored preference the present CurLanguage stays, "En" unless something has set it.
  if (!stored.empty()) CurLanguage = stored;
  ResourceManager* manager = ResourceManager::Instance.get();
  if (!manager) {
    LogManager::LogError("LanguageManager: no resource manager to load " + LanguageFilePath());
    return;
  }
  manager->Load(LanguageFilePath(), LoadCachType::None, engine::Variant(true),
                AsyncLoadCallBack::Member(this, &LanguageManager::OnLanguageLoaded));
}

void LanguageManager::OnLanguageLoaded(engine::Variant, engine::Object* asset) {
  const std::string path = LanguageFilePath();
  auto* text = dynamic_cast<engine::TextAsset*>(asset);
  if (!text) {
    // The game goes on without a table: keys are shown as they are.
    LogManager::LogError("LanguageManager: " + path + (asset ? " is not a text asset" : " did not load"));
    return;
  }
  const bool installed = InstallTable(text->text(), path);
  // The table was parsed from a view of the asset's text, so the asset may be unloaded only after
  // InstallTable returns.
  engine::Resources::UnloadAsset(text);
  engine::GC::Collect();
  // A text that does not parse leaves the component in place, as do the early returns on a failed
  // load.
  if (installed) engine::Object::Destroy(this);
}

bool LanguageManager::InstallTable(std::string_view text, std::string_view path) {
  auto table = std::make_shared<LanguageConfig>();
  try {
    table->LoadLanguageConfig(text);
  } catch (const std::exception& e) {
    LogManager::LogError("LanguageManager: " + std::string(path) + ": " + e.what());
    return false;
  }
  LanguageConfig::Instance = std::move(table);
  return true;
}

void LanguageManager::LoadLanguage() {
  const std::string path = LanguageFilePath();
  IResourceTextSource& source = CorePorts::TextSource();
  std::optional<std::string> text = source.LoadNow(path);
  if (!text) {
    LogManager::LogError("LanguageManager: " + path + " did not load; the language table in force stays");
    return;
  }
  InstallTable(*text, path);
  // Reached whether or not the text parsed, so a successful LoadNow is followed by Release; a
  // failed one returns earlier.
  source.Release(path);
}

// The order matters: LoadLanguage builds its path from CurLanguage, and the panels refresh last so
// that they can read the new table. "Russian" becomes "Ru", is stored, and loads
// "Config/Language_Ru.txt". The preference is stored even if that load then fails.
void LanguageManager::ChangeLanguage(const std::string& lan) {
  CurLanguage = FileLanguageOf(lan);
  engine::Prefs::SetString(LanguagePrefKey, CurLanguage);
  LoadLanguage();
  if (UIManager* ui = UIManager::Instance.get()) ui->OnRefresh();
}

std::string LanguageManager::GetLanguageStr() {
  if (CurLanguage == "En") return "_en";
  if (CurLanguage == "Ru") return "_ru";
  return "";
}

std::string LanguageManager::LanguageFilePath() { return "Config/Language_" + CurLanguage + ".txt"; }

std::string LanguageManager::FileLanguageOf(std::string_view systemLanguage) {
  // The engine names the Chinese languages "Chinese", "ChineseSimplified" and
  // "ChineseTraditional"; the stored names themselves are taken as they are.
  if (engine::StartsWith(systemLanguage, "Chinese")) return "Chinese";
  // The comparison is exact, so "russian" falls through to "En".
  if (systemLanguage == "Russian" || systemLanguage == "Ru") return "Ru";
  return "En";
}

namespace {

// The core's localised text and language reload, and the resource manager's current language.
class LanguageServices : public ILocalizedText, public ILanguageReload, public ICurrentLanguage {
 public:
  std::string GetString(std::string_view key) override { return UITools::GetString(key); }
  void LoadLanguage() override { LanguageManager::LoadLanguage(); }
  std::string CurLanguage() override { return LanguageManager::CurLanguage; }
};

void RegisterLanguageManager() {
  engine::Reflect<LanguageManager>()
      .StaticField("CurLanguage", &LanguageManager::CurLanguage)
      .Static("LoadLanguage", &LanguageManager::LoadLanguage)
      .Static("ChangeLanguage", [](std::string lan) { LanguageManager::ChangeLanguage(lan); })
      .Static("GetLanguageStr", &LanguageManager::GetLanguageStr);
}

}  // namespace

void RegisterLanguageTypes() {
  RegisterLanguageManager();
  RegisterLocalizedTextTools();
}

// One object implements all three interfaces, so the ports receive the same address, taken from
// this engine's service store.
void InstallLanguageServices(engine::Engine& engine) {
  LanguageServices& services = engine.services.Get<LanguageServices>();
  CorePorts::SetLocalizedText(&services);
  CorePorts::SetLanguageReload(&services);
  ResourcePorts::SetLanguage(&services);
}
