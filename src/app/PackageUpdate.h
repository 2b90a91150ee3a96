#pragma once

#include <string>

#include "engine/core/Behaviour.h"

struct RunReport;

// The client's host of the resource-package updater (--res-packages): once the start-up's web
// configuration has arrived it creates the updater, points it at the package list and its
// package folder, and starts it at load point 1; the end callback logs "packages: done".
class PackageUpdateStarter : public engine::Behaviour {
  MM_OBJECT(PackageUpdateStarter, engine::Behaviour)
 public:
  std::string listUrl;
  RunReport* report = nullptr;
  void Update() override;

  // The package base a list address names: the part before "/compress/", else its folder.
  static std::string PackageBase(const std::string& listUrl);
};

// Adds the starter for `listUrl` to the first scene.
void StartPackageUpdate(RunReport& report, const std::string& listUrl);
// The updater's end state for the summary: each package of the list and the stored FixVersion.
void NotePackages(RunReport& report);
