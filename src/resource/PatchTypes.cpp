/*
 * Declares to the engine's reflection what scripts can read, write and call on the patch store,
 * and registers the downloader type without members. The patched-file table crosses as a plain
 * map: one helper copies it out, the other replaces the whole table from such a map. Scripts start
 * a run through NeedFix and BeginFix and can follow it in the progress fields, which the run's
 * download callbacks update.
 */
#include "resource/PatchTypes.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/LogManager.h"
#include "engine/core/Reflect.h"
#include "resource/CustomDownloader.h"
#include "resource/GrayFix.h"

namespace {

using FileVersions = std::map<std::string, std::vector<std::string>>;

// The patched-file table as scripts see it: file key to its versions, ascending.
FileVersions FixedFilesOf(const GrayFix& g) {
  // Built anew on each read and returned by value, so changing the result does not touch the
  // table; it has to be assigned back as a whole.
  FileVersions out;
  for (const FileVersionTable::Entry& e : g.FixedFileList.entries()) {
    std::vector<std::string>& versions = out[e.key];
    versions.reserve(e.copies.size());
    for (const FileVersionTable::Copy& c : e.copies) versions.push_back(c.version);
  }
  return out;
}

// Replaces the table. A version names a folder, so an entry holding one that is not four
// integers is refused, as when the stored table is loaded.
void SetFixedFiles(GrayFix& g, const FileVersions& files) {
  // Cleared before the entries are checked, so a refused entry does not keep its old versions:
  // assigning a key with "1.2.x" leaves that key out of the table.
  g.FixedFileList.Clear();
  for (const auto& [key, versions] : files) {
    // One bad version refuses the entire entry, its good versions included. An empty list passes,
    // since all_of is true for it.
    bool good = std::all_of(versions.begin(), versions.end(), [](const std::string& v) { return PatchVersion::IsWellFormed(v); });
    if (!good) {
      LogManager::LogError("GrayFix.FixedFileList: entry \"" + key + "\" ignored: a version is not four integers");
      continue;
    }
    g.FixedFileList.Set(key, versions);
  }
}

}  // namespace

void RegisterPatchTypes() {
  using G = GrayFix;
  // The quoted names are what scripts use, so renaming a C++ member must leave its string
  // unchanged.
  engine::Reflect<G>()
      .StaticProp("Instance", [] { return G::Instance(); }, [](std::shared_ptr<G> g) { G::set_Instance(std::move(g)); })
      .Prop("FixedFileList", &FixedFilesOf, &SetFixedFiles)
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
      .Static("GetAllFiles", &G::GetAllFiles)
      .Method("NeedFix", &G::NeedFix)
      .Method("BeginFix", &G::BeginFix)
      .Method("OnCallAllFix", &G::OnCallAllFix)
      .Field("NextVersion", &G::NextVersion, engine::LuaRead | engine::LuaWrite)
      .Field("DownLoadSpeed", &G::DownLoadSpeed, engine::LuaRead | engine::LuaWrite)
      .Field("CurDownLoadSize", &G::CurDownLoadSize, engine::LuaRead | engine::LuaWrite)
      .Field("AllDownLoadSize", &G::AllDownLoadSize, engine::LuaRead | engine::LuaWrite)
      .Field("NeedFixCount", &G::NeedFixCount, engine::LuaRead | engine::LuaWrite)
      .Field("FinishFixCount", &G::FinishFixCount, engine::LuaRead | engine::LuaWrite);
  // Added by the start-up; scripts reach nothing else of it.
  engine::Reflect<CustomDownloader>();
}
