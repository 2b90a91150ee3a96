/*
 * Maps names to the functions that build tables or consume whole texts. The built-in entries are
 * created on first use, and the setters add to them or replace them for later calls; tables
 * already made are not touched. MakeTable falls back to a GenericConfig, while RunTextStep
 * silently ignores a name it does not know.
 */
#include "core/ConfigTableFactory.h"

#include <map>

#include "core/ConstConfig.h"
#include "core/GenericConfig.h"
#include "core/MapConfig.h"
#include "core/MineNpcConfig.h"
#include "core/TitleConfig.h"
#include "core/TransformConfig.h"

namespace {

// The transparent std::less<> lets a string_view be looked up without building a std::string.
struct Factories {
  std::map<std::string, ConfigTableFactory::TableFactory, std::less<>> tables;
  std::map<std::string, ConfigTableFactory::TextStep, std::less<>> textSteps;
};

Factories BuiltIn() {
  Factories f;
  f.tables["MapConfig"] = [] { return NewConfigInstance<MapConfig>(); };
  f.tables["TitleConfig"] = [] { return NewConfigInstance<TitleConfig>(); };
  f.tables["TransformConfig"] = [] { return NewConfigInstance<TransformConfig>(); };
  f.tables["MineNpcConfig"] = [] { return NewConfigInstance<MineNpcConfig>(); };
  f.textSteps["ConstConfig"] = [](std::string_view text) { NewConfigInstance<ConstConfig>()->Load(text); };
  // The emoticon table indexes its rows by sprite name once it has its own class.
  f.textSteps["UIExpressionConfig"] = [](std::string_view text) { GenericConfig::New("UIExpressionConfig")->LoadConfig(text); };
  // The bone-mask set belongs to the animation player; without it the text has no reader.
  f.textSteps["AnimationEx.InitBoneMask"] = [](std::string_view) {};
  return f;
}

// Created at the first call, so a setter may run during static initialisation and still find the
// built-in entries in place.
Factories& Installed() {
  static Factories f = BuiltIn();
  return f;
}

}  // namespace

void ConfigTableFactory::SetTable(std::string_view className, TableFactory factory) {
  Installed().tables[std::string(className)] = std::move(factory);
}

void ConfigTableFactory::SetTextStep(std::string_view name, TextStep step) {
  Installed().textSteps[std::string(name)] = std::move(step);
}

std::shared_ptr<ConfigBase> ConfigTableFactory::MakeTable(std::string_view className) {
  auto it = Installed().tables.find(className);
  // An empty function counts as no factory, so installing one sends even a built-in name to
  // GenericConfig. A null table from a factory is returned as it is.
  if (it != Installed().tables.end() && it->second) return it->second();
  return GenericConfig::New(std::string(className));
}

void ConfigTableFactory::RunTextStep(std::string_view name, std::string_view text) {
  auto it = Installed().textSteps.find(name);
  if (it != Installed().textSteps.end() && it->second) it->second(text);
}

// Entries installed by the setters are dropped, and replaced built-in ones come back.
void ConfigTableFactory::ResetToDefaults() { Installed() = BuiltIn(); }
