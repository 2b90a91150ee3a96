#include "resource/PatchTypes.h"

#include "engine/reflect/Reflect.h"
#include "resource/CustomDownloader.h"
#include "resource/GrayFix.h"

void RegisterPatchTypes() {
  using G = GrayFix;
  engine::Reflect<G>()
      .StaticProp("Instance", [] { return G::Instance(); }, [](std::shared_ptr<G> g) { G::set_Instance(std::move(g)); })
      .Method("SetFixData", &G::SetFixData)
      .Method("InitFixedFile", &G::InitFixedFile)
      .Method("GetFileFolderPath",
              [](G& g, const std::string& path, const std::string& version) { return g.GetFileFolderPath(path, version); })
      .Static("CompareVersion", [](const std::string& a, const std::string& b) { return G::CompareVersion(a, b); })
      .Method("IsSameAppVersion",
              [](G& g, const std::string& app, const std::string& target) { return g.IsSameAppVersion(app, target); })
      .Method("NeedForceFix", [](G& g, const std::string& version) { return g.NeedForceFix(version); })
      .Method("OnFirstEnterGame", &G::OnFirstEnterGame)
      .Method("FixClient", &G::FixClient)
      .Static("GetMd5", &G::GetMd5)
      .Static("GetFolderMd5", &G::GetFolderMd5)
      .Static("GetAllFiles", &G::GetAllFiles);
  // Added by the start-up; scripts reach nothing else of it.
  engine::Reflect<CustomDownloader>();
}
