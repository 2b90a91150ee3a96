/*
 * Connects the core's port interfaces to whatever implementation is installed for the current
 * engine. Each getter and setter pair goes through the same slot, looked up anew on every call, so
 * a change of current engine changes which implementation answers. The default behaviour that
 * needs other core or engine code, for the patch reload and the screen width, is also defined
 * here.
 */
#include "core/CorePorts.h"

#include "core/ConfigLoader.h"
#include "engine/core/Application.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"

namespace {

// Without the resource manager no text asset exists.
class NoTextSource : public IResourceTextSource {
 public:
  // An empty optional rather than an empty string, so a caller can tell a missing asset from an
  // empty one.
  std::optional<std::string> LoadNow(std::string_view) override { return std::nullopt; }
};

struct Slots {
  // Names its default explicitly because LoadNow is pure virtual; the other interfaces can be
  // instantiated as they are and serve as their own defaults.
  engine::ServiceSlot<IResourceTextSource, NoTextSource> text;
  engine::ServiceSlot<IResourceFolderList> folders;
  engine::ServiceSlot<ITrafficCounters> traffic;
  engine::ServiceSlot<IGameVersions> versions;
  engine::ServiceSlot<IResourcePreload> preload;
  engine::ServiceSlot<ILocalizedText> localized;
  engine::ServiceSlot<ILanguageReload> language;
  engine::ServiceSlot<IPatchReload> patch;
  engine::ServiceSlot<INotchScreen> notch;
};

Slots& Ports() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

void IPatchReload::OnCallAllFix() {
  // With no loader alive there is nothing to re-read, and the call does nothing.
  if (ConfigLoader* loader = ConfigLoader::Instance.get()) {
    loader->ReInit();
    loader->Init();
  }
}

INotchScreen& CorePorts::NotchScreen() { return Ports().notch.get(); }
void CorePorts::SetNotchScreen(INotchScreen* s) { Ports().notch.set(s); }
IResourceTextSource& CorePorts::TextSource() { return Ports().text.get(); }
IResourceFolderList& CorePorts::FolderList() { return Ports().folders.get(); }
IGameVersions& CorePorts::GameVersions() { return Ports().versions.get(); }
IResourcePreload& CorePorts::ResourcePreload() { return Ports().preload.get(); }
ILocalizedText& CorePorts::LocalizedText() { return Ports().localized.get(); }
ILanguageReload& CorePorts::LanguageReload() { return Ports().language.get(); }
IPatchReload& CorePorts::PatchReload() { return Ports().patch.get(); }

void CorePorts::SetTextSource(IResourceTextSource* s) { Ports().text.set(s); }
void CorePorts::SetFolderList(IResourceFolderList* s) { Ports().folders.set(s); }
void CorePorts::SetGameVersions(IGameVersions* s) { Ports().versions.set(s); }
void CorePorts::SetResourcePreload(IResourcePreload* s) { Ports().preload.set(s); }
void CorePorts::SetLocalizedText(ILocalizedText* s) { Ports().localized.set(s); }
void CorePorts::SetLanguageReload(ILanguageReload* s) { Ports().language.set(s); }
void CorePorts::SetPatchReload(IPatchReload* s) { Ports().patch.set(s); }

ITrafficCounters& CorePorts::Traffic() { return Ports().traffic.get(); }
void CorePorts::SetTraffic(ITrafficCounters* s) { Ports().traffic.set(s); }

// Asks the engine on each call, so the answer follows a changed screen width.
int IScreenInset::MaxWidth() { return engine::Screen::width(); }

// This slot is stored under its own type, outside Slots. Getter and setter must name the identical
// type, or they would address different slots.
IScreenInset& CorePorts::ScreenInset() { return engine::Services::Current().Get<engine::ServiceSlot<IScreenInset>>().get(); }
void CorePorts::SetScreenInset(IScreenInset* s) { engine::Services::Current().Get<engine::ServiceSlot<IScreenInset>>().set(s); }
