/*
 * Gives the resource code access to services that other subsystems install. Each getter and setter
 * goes through a slot kept in the current engine services, so switching those services switches
 * the whole set of ports. The folder lookup falls back to the patch store, and the role settings
 * live in a service entry of their own, outside Slots.
 */
#include "resource/ResourcePorts.h"

#include "engine/core/Prefs.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "resource/GrayFix.h"

namespace {

// The default lookup: the run's patch store.
struct PatchStoreFolders : IFixFolders {
  std::string GetFileFolderPath(std::string_view path, std::string_view version) override {
    // The store is looked up on each call, so one created after this object is still found.
    // Without a store the answer is an empty path.
    const auto& store = GrayFix::Instance();
    return store ? store->GetFileFolderPath(path, version) : std::string();
  }
};

struct Slots {
  // The second template argument names the class this slot uses by default.
  engine::ServiceSlot<IFixFolders, PatchStoreFolders> fix;
  engine::ServiceSlot<IPanelTable> panels;
  engine::ServiceSlot<ICurrentLanguage> language;
  engine::ServiceSlot<IPatchRunHost> patchRunHost;
  engine::ServiceSlot<IClipPreparation> clips;
  engine::ServiceSlot<ISceneLoading> sceneLoading;
  engine::ServiceSlot<IHeadDisplayResources> headDisplay;
};

Slots& Ports() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

IFixFolders& ResourcePorts::FixFolders() { return Ports().fix.get(); }
IPanelTable& ResourcePorts::PanelTable() { return Ports().panels.get(); }
ICurrentLanguage& ResourcePorts::Language() { return Ports().language.get(); }
IPatchRunHost& ResourcePorts::PatchRunHost() { return Ports().patchRunHost.get(); }
IClipPreparation& ResourcePorts::ClipPreparation() { return Ports().clips.get(); }
ISceneLoading& ResourcePorts::SceneLoading() { return Ports().sceneLoading.get(); }

// The setters pass on a plain pointer, so the installer must keep the object alive while it is
// installed.
void ResourcePorts::SetFixFolders(IFixFolders* s) { Ports().fix.set(s); }
void ResourcePorts::SetPanelTable(IPanelTable* s) { Ports().panels.set(s); }
void ResourcePorts::SetLanguage(ICurrentLanguage* s) { Ports().language.set(s); }
void ResourcePorts::SetPatchRunHost(IPatchRunHost* s) { Ports().patchRunHost.set(s); }
void ResourcePorts::SetClipPreparation(IClipPreparation* s) { Ports().clips.set(s); }
void ResourcePorts::SetSceneLoading(ISceneLoading* s) { Ports().sceneLoading.set(s); }

IHeadDisplayResources& ResourcePorts::HeadDisplay() { return Ports().headDisplay.get(); }
void ResourcePorts::SetHeadDisplay(IHeadDisplayResources* s) { Ports().headDisplay.set(s); }

int32_t IRoleLoadSettings::GetCurPlayerCount() {
  curPlayerCount_ = engine::Prefs::GetInt("PlayerCount", 20);
  return curPlayerCount_;
}

// Asks for the same slot type as SetRoleSettings; the type is the key, so both must name it
// identically.
IRoleLoadSettings& ResourcePorts::RoleSettings() { return engine::Services::Current().Get<engine::ServiceSlot<IRoleLoadSettings>>().get(); }
void ResourcePorts::SetRoleSettings(IRoleLoadSettings* s) { engine::Services::Current().Get<engine::ServiceSlot<IRoleLoadSettings>>().set(s); }
