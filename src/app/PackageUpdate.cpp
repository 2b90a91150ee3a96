/*
 * Starts the resource-package updater once GameEnter holds its server configuration, and later
 * describes how far it got. StartPackageUpdate places the waiting starter, whose Update sets the
 * updater's addresses before Init and leaves a callback that marks the report done. NotePackages
 * then gives each listed package a state from the updater's table and the stored prefs.
 */
#include "app/PackageUpdate.h"

#include "app/RunReport.h"
#include "core/LogManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "resource/ForceAutoFix.h"
#include "startup/GameEnter.h"

// A list at base/compress/list.txt gives base, and one at base/list.txt gives base too. A text
// without a slash comes back whole.
std::string PackageUpdateStarter::PackageBase(const std::string& listUrl) {
  std::size_t at = listUrl.rfind("/compress/");
  if (at == std::string::npos) at = listUrl.rfind('/');
  return at == std::string::npos ? listUrl : listUrl.substr(0, at);
}

void PackageUpdateStarter::Update() {
  GameEnter* enter = GameEnter::Instance.get();
  if (!enter || !enter->serverConfig) return;
  // Switched off before the updater is made, so that no later frame makes a second one.
  set_enabled(false);
  engine::GameObject* host = engine::GameObject::Create("ForceAutoFix");
  engine::Object::DontDestroyOnLoad(host);
  ForceAutoFix* fix = host->AddComponent<ForceAutoFix>();
  ForceAutoFix::Path = PackageBase(listUrl);
  ForceAutoFix::ConfigPath = listUrl;
  // A complete update keeps the version the start-up reached.
  ForceAutoFix::NextFixVersion = enter->FixVersion;
  // The callback gets a copy of this pointer rather than of the starter's, so it does not depend
  // on the starter still being there.
  RunReport* r = report;
  fix->Init(true, false, 1, [r] {
    LogManager::Log("packages: done");
    if (r) r->packagesDone = true;
  });
}

void StartPackageUpdate(RunReport& report, const std::string& listUrl) {
  report.packagesAsked = true;
  engine::GameObject* go = engine::GameObject::Create("PackageUpdateStarter");
  engine::Object::DontDestroyOnLoad(go);
  PackageUpdateStarter* starter = go->AddComponent<PackageUpdateStarter>();
  starter->listUrl = listUrl;
  starter->report = &report;
}

void NotePackages(RunReport& report) {
  if (!report.packagesAsked) return;
  report.storedFixVersion = engine::Prefs::GetString("FixVersion");
  report.packageStates.clear();
  ForceAutoFix* fix = ForceAutoFix::Instance.get();
  const std::shared_ptr<ResPackageConfig> list = ResPackageConfig::Instance.value();
  if (!fix || !list) return;
  for (int id : list->RowOrder()) {
    const ResPackageTab& row = list->allTabs.at(id);
    const std::string key = "package" + std::to_string(id);
    std::string state;
    auto it = fix->needUpdateTab.find(id);
    if (it == fix->needUpdateTab.end()) {
      // A package outside the updater's table counts as current when its stored version is at
      // least the listed one: stored 5 against a row of 4 passes, stored 3 does not.
      if (engine::Prefs::HasKey(key) && engine::Prefs::GetInt(key) >= row.Version)
        state = "current at version " + std::to_string(row.Version);
      else
        state = "not needed before load point " + std::to_string(row.LoadPoint);
    } else if (it->second == ForceAutoFix::kDone) {
      state = "fetched, version " + std::to_string(row.Version);
    } else if (it->second > 0) {
      state = "failed after " + std::to_string(it->second) + " tries";
    } else {
      state = "not fetched";
    }
    report.packageStates.push_back("package " + std::to_string(id) + ": " + state);
  }
}
