#pragma once

#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Variant.h"

namespace engine {
class Engine;
class Object;
}

// Loads the language table of the current language. The start-up adds the component once the
// stored language is known or chosen; it requests the table when it is created and removes
// itself once the table is in force. The statics reload the table at once (after a patch or a
// language change).
class LanguageManager : public engine::Behaviour {
  MM_OBJECT(LanguageManager, engine::Behaviour)

 public:
  // The current language name: "En", "Chinese" or "Ru".
  static inline std::string CurLanguage = "En";
  // The preference-store key of the chosen language.
  static constexpr const char* LanguagePrefKey = "Language";

  void Awake() override;

  // Reloads the current language's table at once. The table in force is replaced only by a
  // table that loaded and parsed; otherwise it stays and the failure is logged.
  static void LoadLanguage();
  // `lan`: the engine's system-language name ("English", "Chinese", "Russian", ...). Stores the
  // language name the language files use, reloads the table and refreshes the open panels.
  static void ChangeLanguage(const std::string& lan);
  // "_en" for "En", "_ru" for "Ru", otherwise "".
  static std::string GetLanguageStr();

  // "Config/Language_<CurLanguage>.txt".
  static std::string LanguageFilePath();
  // The language name the language files use for a system-language name: "Chinese" for the
  // Chinese languages, "Ru" for Russian, "En" for everything else.
  static std::string FileLanguageOf(std::string_view systemLanguage);
  // Parses the text into a new table and puts it in force; false (logged, the table in force
  // kept) when the text does not parse.
  static bool InstallTable(std::string_view text, std::string_view path);

 private:
  void OnLanguageLoaded(engine::Variant contex, engine::Object* asset);
};

// Declares LanguageManager's and the localised-text UITools members for the scripts, and makes
// the core's and the resource manager's language services use them.
void RegisterLanguageTypes();
// The language table serves the core's localised text and reload ports and the resource
// manager's current language.
void InstallLanguageServices(engine::Engine& engine);
// The localised-text statics of UITools for the scripts (UIToolsText.cpp).
void RegisterLocalizedTextTools();
