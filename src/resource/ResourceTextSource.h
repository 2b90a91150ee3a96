#pragma once

#include "core/CorePorts.h"

// The configuration tables' text source: ResourceManager.LoadNow of a text asset, unloaded once
// its text is read (nothing keeps table texts).
class ResourceTextSource : public IResourceTextSource {
 public:
  std::optional<std::string> LoadNow(std::string_view path) override;
  bool FromPackage(std::string_view path) override;

  // Installs the one source into the core's seam (the resource manager does so when it is
  // created), and puts the stand-in back.
  static void Install();
  static void Uninstall();
};
