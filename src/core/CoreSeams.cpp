#include "core/CoreSeams.h"

#include "core/ConfigLoader.h"
#include "engine/core/Application.h"

namespace {

// Without the resource manager no text asset exists.
class NoTextSource : public IResourceTextSource {
 public:
  std::optional<std::string> LoadNow(std::string_view) override { return std::nullopt; }
};

struct Standins {
  NoTextSource text;
  IResourceFolderList folders;
  IGameVersions versions;
  IResourcePreload preload;
  ILocalizedText localized;
  ILanguageReload language;
  IPatchReload patch;
  INotchScreen notch;
  IScreenInset inset;
};

Standins& Defaults() {
  static Standins s;
  return s;
}

struct Installed {
  IResourceTextSource* text = nullptr;
  IResourceFolderList* folders = nullptr;
  IGameVersions* versions = nullptr;
  IResourcePreload* preload = nullptr;
  ILocalizedText* localized = nullptr;
  ILanguageReload* language = nullptr;
  IPatchReload* patch = nullptr;
  INotchScreen* notch = nullptr;
  IScreenInset* inset = nullptr;
};

Installed& Current() {
  static Installed i;
  return i;
}

template <class T>
T& Pick(T* installed, T& standin) {
  return installed ? *installed : standin;
}

}  // namespace

void IPatchReload::OnCallAllFix() {
  if (ConfigLoader* loader = ConfigLoader::Instance.get()) {
    loader->ReInit();
    loader->Init();
  }
}

int IScreenInset::MaxWidth() { return engine::Screen::width(); }

IResourceTextSource& CoreSeams::TextSource() { return Pick<IResourceTextSource>(Current().text, Defaults().text); }
IResourceFolderList& CoreSeams::FolderList() { return Pick(Current().folders, Defaults().folders); }
IGameVersions& CoreSeams::GameVersions() { return Pick(Current().versions, Defaults().versions); }
IResourcePreload& CoreSeams::ResourcePreload() { return Pick(Current().preload, Defaults().preload); }
ILocalizedText& CoreSeams::LocalizedText() { return Pick(Current().localized, Defaults().localized); }
ILanguageReload& CoreSeams::LanguageReload() { return Pick(Current().language, Defaults().language); }
IPatchReload& CoreSeams::PatchReload() { return Pick(Current().patch, Defaults().patch); }
INotchScreen& CoreSeams::NotchScreen() { return Pick(Current().notch, Defaults().notch); }
IScreenInset& CoreSeams::ScreenInset() { return Pick(Current().inset, Defaults().inset); }

void CoreSeams::SetTextSource(IResourceTextSource* s) { Current().text = s; }
void CoreSeams::SetFolderList(IResourceFolderList* s) { Current().folders = s; }
void CoreSeams::SetGameVersions(IGameVersions* s) { Current().versions = s; }
void CoreSeams::SetResourcePreload(IResourcePreload* s) { Current().preload = s; }
void CoreSeams::SetLocalizedText(ILocalizedText* s) { Current().localized = s; }
void CoreSeams::SetLanguageReload(ILanguageReload* s) { Current().language = s; }
void CoreSeams::SetPatchReload(IPatchReload* s) { Current().patch = s; }
void CoreSeams::SetNotchScreen(INotchScreen* s) { Current().notch = s; }
void CoreSeams::SetScreenInset(IScreenInset* s) { Current().inset = s; }

void CoreSeams::ResetAll() {
  Current() = Installed{};
  Defaults().inset.SetFullPhoneScreenOffset(0);
}
