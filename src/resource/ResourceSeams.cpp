/*
 * Keeps one slot per replaceable service in a single shared object, which the static getters and
 * setters below read and change. Until a patched-file lookup is installed, that slot answers from
 * GrayFix's store.
 */
#include "resource/ResourceSeams.h"

#include "engine/core/ServiceSlot.h"
#include "resource/GrayFix.h"

namespace {

// The patched-file store answers once it exists; before, there is no patched copy.
struct PatchStoreFolders : IFixFolders {
  std::string GetFileFolderPath(std::string_view path, std::string_view version) override {
    // Fetched at each call, so a store created after the first lookup is used without installing
    // anything.
    const auto& store = GrayFix::Instance();
    return store ? store->GetFileFolderPath(path, version) : std::string();
  }
};

struct Slots {
  engine::ServiceSlot<IFixFolders, PatchStoreFolders> fix;
  engine::ServiceSlot<IPanelTable> panels;
  engine::ServiceSlot<ICurrentLanguage> language;
  engine::ServiceSlot<ISceneLoading> scene;
  engine::ServiceSlot<IHeadDisplayResources> headDisplay;
};

Slots& Seams() {
  // Built on first use, so a setter called from another static's initialiser finds the slots
  // constructed.
  static Slots s;
  return s;
}

}  // namespace

IFixFolders& ResourceSeams::FixFolders() { return Seams().fix.get(); }
IPanelTable& ResourceSeams::PanelTable() { return Seams().panels.get(); }
ICurrentLanguage& ResourceSeams::Language() { return Seams().language.get(); }
ISceneLoading& ResourceSeams::SceneLoading() { return Seams().scene.get(); }
IHeadDisplayResources& ResourceSeams::HeadDisplay() { return Seams().headDisplay.get(); }

void ResourceSeams::SetFixFolders(IFixFolders* s) { Seams().fix.set(s); }
void ResourceSeams::SetPanelTable(IPanelTable* s) { Seams().panels.set(s); }
void ResourceSeams::SetLanguage(ICurrentLanguage* s) { Seams().language.set(s); }
void ResourceSeams::SetSceneLoading(ISceneLoading* s) { Seams().scene.set(s); }
void ResourceSeams::SetHeadDisplay(IHeadDisplayResources* s) { Seams().headDisplay.set(s); }
// Overwrites the slots in place, dropping the installed services in one step.
void ResourceSeams::ResetAll() { Seams() = Slots{}; }
