#include "resource/ResourceSeams.h"

#include "resource/GrayFix.h"

namespace {

// The patched-file store answers once it exists; before, there is no patched copy.
struct PatchStoreFolders : IFixFolders {
  std::string GetFileFolderPath(std::string_view path, std::string_view version) override {
    const auto& store = GrayFix::Instance();
    return store ? store->GetFileFolderPath(path, version) : std::string();
  }
};

struct Standins {
  PatchStoreFolders fix;
  IPanelTable panels;
  ICurrentLanguage language;
  ISceneLoading scene;
};

Standins& Defaults() {
  static Standins s;
  return s;
}

struct Installed {
  IFixFolders* fix = nullptr;
  IPanelTable* panels = nullptr;
  ICurrentLanguage* language = nullptr;
  ISceneLoading* scene = nullptr;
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

IFixFolders& ResourceSeams::FixFolders() { return Pick<IFixFolders>(Current().fix, Defaults().fix); }
IPanelTable& ResourceSeams::PanelTable() { return Pick(Current().panels, Defaults().panels); }
ICurrentLanguage& ResourceSeams::Language() { return Pick(Current().language, Defaults().language); }
ISceneLoading& ResourceSeams::SceneLoading() { return Pick(Current().scene, Defaults().scene); }

void ResourceSeams::SetFixFolders(IFixFolders* s) { Current().fix = s; }
void ResourceSeams::SetPanelTable(IPanelTable* s) { Current().panels = s; }
void ResourceSeams::SetLanguage(ICurrentLanguage* s) { Current().language = s; }
void ResourceSeams::SetSceneLoading(ISceneLoading* s) { Current().scene = s; }
void ResourceSeams::ResetAll() { Current() = Installed{}; }
