/*
 * Gives access to the core's replaceable services through one set of slots shared by the whole
 * process. Getters return what a slot currently holds, setters replace it, and ResetAll puts the
 * complete set back to its initial state in one step. The default patch reload and screen width
 * are defined here too.
 */
#include "core/CoreSeams.h"

#include "core/ConfigLoader.h"
#include "engine/core/Application.h"
#include "engine/core/ServiceSlot.h"

namespace {

// Without the resource manager no text asset exists.
class NoTextSource : public IResourceTextSource {
 public:
  std::optional<std::string> LoadNow(std::string_view) override { return std::nullopt; }
};

// A service added here is covered by ResetAll without further code, since that replaces the struct
// as a whole.
struct Slots {
  engine::ServiceSlot<IResourceTextSource, NoTextSource> text;
  engine::ServiceSlot<IResourceFolderList> folders;
  engine::ServiceSlot<IGameVersions> versions;
  engine::ServiceSlot<IResourcePreload> preload;
  engine::ServiceSlot<ILocalizedText> localized;
  engine::ServiceSlot<ILanguageReload> language;
  engine::ServiceSlot<IPatchReload> patch;
  engine::ServiceSlot<INotchScreen> notch;
  engine::ServiceSlot<IScreenInset> inset;
};

Slots& Seams() {
  // Created on first use, so setters can run during static initialisation elsewhere. Being a plain
  // static, it is not tied to the current engine: an installation made under one engine is seen
  // under the next.
  static Slots s;
  return s;
}

}  // namespace

void IPatchReload::OnCallAllFix() {
  // Skipped when no configuration loader exists.
  if (ConfigLoader* loader = ConfigLoader::Instance.get()) {
    loader->ReInit();
    loader->Init();
  }
}

int IScreenInset::MaxWidth() { return engine::Screen::width(); }

IResourceTextSource& CoreSeams::TextSource() { return Seams().text.get(); }
IResourceFolderList& CoreSeams::FolderList() { return Seams().folders.get(); }
IGameVersions& CoreSeams::GameVersions() { return Seams().versions.get(); }
IResourcePreload& CoreSeams::ResourcePreload() { return Seams().preload.get(); }
ILocalizedText& CoreSeams::LocalizedText() { return Seams().localized.get(); }
ILanguageReload& CoreSeams::LanguageReload() { return Seams().language.get(); }
IPatchReload& CoreSeams::PatchReload() { return Seams().patch.get(); }
INotchScreen& CoreSeams::NotchScreen() { return Seams().notch.get(); }
IScreenInset& CoreSeams::ScreenInset() { return Seams().inset.get(); }

void CoreSeams::SetTextSource(IResourceTextSource* s) { Seams().text.set(s); }
void CoreSeams::SetFolderList(IResourceFolderList* s) { Seams().folders.set(s); }
void CoreSeams::SetGameVersions(IGameVersions* s) { Seams().versions.set(s); }
void CoreSeams::SetResourcePreload(IResourcePreload* s) { Seams().preload.set(s); }
void CoreSeams::SetLocalizedText(ILocalizedText* s) { Seams().localized.set(s); }
void CoreSeams::SetLanguageReload(ILanguageReload* s) { Seams().language.set(s); }
void CoreSeams::SetPatchReload(IPatchReload* s) { Seams().patch.set(s); }
void CoreSeams::SetNotchScreen(INotchScreen* s) { Seams().notch.set(s); }
void CoreSeams::SetScreenInset(IScreenInset* s) { Seams().inset.set(s); }

// For example, after SetScreenInset(fake) and then ResetAll(), ScreenInset().MaxWidth() answers
// the engine's screen width again.
void CoreSeams::ResetAll() { Seams() = Slots{}; }
