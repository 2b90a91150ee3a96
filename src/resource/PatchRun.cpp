// The patch run: from the reached patch version along the version graph to the version the
// scripts name, one package at a time (download, MD5 check, unpack), then the reload.

#include <filesystem>
#include <system_error>

#include "core/ConfigLoader.h"
#include "core/CorePorts.h"
#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/core/Prefs.h"
#include "engine/files/Paths.h"
#include "resource/GrayFix.h"
#include "resource/PatchPackage.h"
#include "resource/ResourceManager.h"
#include "resource/ResourcePorts.h"

namespace fs = std::filesystem;

namespace {

// Errors one to four of a step are retried without asking; the fifth opens the dialog in
// ErrorCallBack.
constexpr int kSilentRetries = 4;
// UnpackPackage writes under this suffix and RemoveUnfinishedUnpacks finds leftovers by it as a
// path extension, so it must keep its leading dot and differ from the last part of a version, such
// as the ".5" of 1.0.0.5.
constexpr const char* kTmpSuffix = ".tmp";

IPatchRunHost& Host() { return ResourcePorts::PatchRunHost(); }

std::string Text(std::string_view key) { return CorePorts::LocalizedText().GetString(key); }

// The reload the configuration loader's late step runs once the run has armed it.
class RunReload : public IPatchReload {
 public:
  void OnCallAllFix() override { GrayFix::Instance()->OnCallAllFix(); }
};

// A function-local static, because SetPatchReload is handed its address and the reload may run
// after OnAllFix has returned.
RunReload& Reload() {
  static RunReload reload;
  return reload;
}

}  // namespace

std::string GrayFix::ReachedVersion() const { return CorePorts::GameVersions().FixVersion(); }

// With `store` false only the in-memory version moves, as Fix needs while it walks the graph; the
// stored version stays as it was.
void GrayFix::SetReachedVersion(const std::string& version, bool store) {
  CorePorts::GameVersions().SetFixVersion(version);
  if (!store) return;
  engine::Prefs::SetString("FixVersion", version);
  // Written at once: the store otherwise reaches its file only when the game quits, and a start
  // without the stored versions takes the patched folders for another app version's and deletes
  // them. A failed write reports itself.
  engine::Prefs::Save();
}

// The error_code overload does not throw: a folder that is missing or cannot be examined counts as
// not unpacked.
bool GrayFix::VersionFolderExists(std::string_view version) const {
  std::error_code ec;
  return fs::is_directory(engine::Paths::Combine(VersionFolderRoot(), version), ec);
}

// Being at the asked version still needs a run when the resources were last set to another one,
// because BeginFix then has to reload. Otherwise the reached version must be a node of the graph,
// since Fix starts from it, and the target must belong to the same app version.
bool GrayFix::NeedFix(const std::string& version) const {
  if (version.empty()) return false;
  std::string fix = ReachedVersion();
  if (version == fix) return !ResourceManager::ResVersion.empty() && ResourceManager::ResVersion != version;
  if (!FindNode(fix)) return false;
  return IsSameAppVersion(CorePorts::GameVersions().AppVersion(), version);
}

void GrayFix::BeginFix(const std::string& version) {
  Host().BeginLoading();
  std::string remembered = ResourceManager::ResVersion;
  ResourceManager::ResVersion = version;
  if (version.empty()) {
    EndFix();
    return;
  }
  const std::string fix = ReachedVersion();
  if (version == fix) {
    if (!remembered.empty() && remembered != version) OnAllFix();
    else EndFix();
    return;
  }
  // The version names a folder below the writable folder.
  if (!PatchVersion::IsWellFormed(version)) {
    LogManager::LogError("GrayFix.BeginFix: version \"" + version + "\" is not four dot-separated integers");
    EndFix();
    return;
  }
  const std::string app = CorePorts::GameVersions().AppVersion();
  if (!FindNode(fix) || !IsSameAppVersion(app, version)) {
    EndFix();
    return;
  }
  // An unpacked version and the app's own version need no package, so the version is stored and
  // only the reload runs.
  if (VersionFolderExists(version) || version == app) {
    SetReachedVersion(version, true);
    OnAllFix();
    return;
  }
  Host().BenginFix();
  // The fast package is taken only while the reached version is still the app's own, that is,
  // before any patch step.
  IsFastFix = !FastFixTargetVersion.empty() && app == fix && CompareVersion(version, FastFixTargetVersion);
  ReDownLoadCount = 0;
  ReDownLoadVersion.clear();
  TargetVersion = version;
  // GetFixCount reads IsFastFix and TargetVersion, so both must be set before this call.
  NeedFixCount = GetFixCount();
  FinishFixCount = 0;
  Retry();
}

int32_t GrayFix::GetFixCount() const {
  const std::string start = IsFastFix ? FastFixTargetVersion : ReachedVersion();
  int32_t count = IsFastFix ? 1 : 0;
  const FixDataNode* node = FindNode(TargetVersion);
  // Bounded by the graph's size, so a cycle in the patch list cannot hang it.
  for (std::size_t steps = FixNodeDic.size(); node && steps > 0; node = node->LastVersion, --steps) {
    if (node->Version == start) return count;
    ++count;
  }
  return 0;
}

void GrayFix::Retry() {
  if (IsFastFix) FastFix();
  else Fix();
}

void GrayFix::FastFix() {
  // Once this package is unpacked, DownLoadCallback continues with Fix from the fast version,
  // unless that is already the target.
  NextVersion = FastFixTargetVersion;
  // The text is one platform character, one separator and the MD5: "a_12ef" gives platform "a" and
  // MD5 "12ef". Text of two characters or fewer leaves the MD5 empty.
  curMD5 = FastFixMd5.size() > 2 ? FastFixMd5.substr(2) : std::string();
  curPlatform = FastFixMd5.substr(0, 1);
  StartDownload();
}

// Works out the next step afresh from the reached version, so DownLoadCallback can call it after a
// package and the run goes on from there. Each call ends in one download or in OnAllFix.
void GrayFix::Fix() {
  const FixDataNode* node = FindNode(ReachedVersion());
  if (!node) {
    OnAllFix();
    return;
  }
  if (!IsSubVersion(TargetVersion, node->Version)) {
    std::size_t steps = FixNodeDic.size();
    for (const FixDataNode* up = node->LastVersion; up && steps > 0; up = up->LastVersion, --steps) {
      if (IsSubVersion(TargetVersion, up->Version)) {
        SetReachedVersion(up->Version, false);
        node = up;
        break;
      }
    }
  }
  // Finished steps are skipped; a folder counts only once its unpack was complete.
  for (std::size_t steps = FixNodeDic.size(); steps > 0; --steps) {
    const FixDataNode* done = nullptr;
    for (const FixDataNode* next : node->NextVersion)
      if (IsSubVersion(TargetVersion, next->Version) && VersionFolderExists(next->Version)) {
        done = next;
        break;
      }
    if (!done) break;
    SetReachedVersion(done->Version, false);
    node = done;
  }
  const std::size_t n = node->NextVersion.size();
  std::size_t chosen = n;
  for (std::size_t i = 0; i < n && chosen == n; ++i)
    if (IsSubVersion(TargetVersion, node->NextVersion[i]->Version)) chosen = i;
  if (chosen == n) {
    // Nothing leads on from here: the run ends with what it reached.
    if (node->Version != TargetVersion)
      LogManager::LogError("GrayFix.Fix: the patch list has no step from " + node->Version + " towards " +
                           TargetVersion);
    OnAllFix();
    return;
  }
  NextVersion = node->NextVersion[chosen]->Version;
  // Md5 runs parallel to NextVersion: entry i is the package for the step to child i.
  const std::string& package = node->Md5[chosen];
  curMD5 = package.size() > 2 ? package.substr(2) : std::string();
  curPlatform = package.substr(0, 1);
  StartDownload();
}

void GrayFix::StartDownload() {
  if (curPlatform.value_or("") != "a") {
    // Only "a" packages exist for this client; the dialog returns after every press.
    Host().ShowNaTil(1, true, [this] { Retry(); }, nullptr, Text("tmp_key_112_autoFix_1"), "ok", "");
    return;
  }
  const std::string& md5 = *curMD5;
  downLoader = CustomDownloader::DownloadUnit(ServerUrl + "/" + *curPlatform + "_" + md5 + ".bytes",
                                              engine::Paths::Combine(WritableFolder(), md5 + ".bytes"));
  // The downloader may outlive this object, so its callbacks hold a weak pointer and do nothing
  // once the object is gone.
  std::weak_ptr<GrayFix> self = weak_from_this();
  CustomDownloader::download(
      downLoader,
      [self](int64_t cur, int64_t all) {
        if (auto g = self.lock()) g->DownLoadCallback(cur, all);
      },
      [self](float speed) {
        if (auto g = self.lock()) g->SpeedCallBack(speed);
      },
      [self](const CustomDownloader::DownloadUnit& unit, const std::string& error) {
        if (auto g = self.lock()) g->ErrorCallBack(unit, error);
      });
}

void GrayFix::DownLoadCallback(int64_t cursize, int64_t allsize) {
  CurDownLoadSize = cursize;
  AllDownLoadSize = allsize;
  // Unequal sizes are plain progress; equal ones mark the file as complete and start the check and
  // the unpack.
  if (cursize != allsize) return;
  const std::string package = downLoader.savePath;
  if (GetMd5(package) != curMD5.value_or("")) {
    std::error_code ec;
    fs::remove(package, ec);
    LogManager::LogWarning("GrayFix: package " + package + " does not match its MD5; it is fetched again");
    Host().ShowNaTil(1, true, [this] { Retry(); }, nullptr, Text("tmp_key_112_autoFix_2"), "ok", "");
    return;
  }
  // An intact package ends the row of errors for its step. A count left from another step can
  // stay, because ErrorCallBack restarts it when the version differs.
  if (NextVersion == ReDownLoadVersion || ReDownLoadVersion.empty()) ReDownLoadCount = 0;
  if (std::string error = UnpackPackage(package); !error.empty()) {
    LogManager::LogError("GrayFix: unpack of " + package + " for " + NextVersion + " failed: " + error);
    Host().ShowNaTil(1, true, [this] { Retry(); }, nullptr, Text("tmp_key_112_autoFix_3"), "ok", "");
    return;
  }
  // Stored only after the unpacked folder is in place, so a process that ends earlier repeats this
  // step. Fix below also reads this version as its starting point.
  SetReachedVersion(NextVersion, true);
  std::error_code ec;
  fs::remove(package, ec);
  ++FinishFixCount;
  if (NextVersion != TargetVersion) Fix();
  else OnAllFix();
}

std::string GrayFix::UnpackPackage(const std::string& packagePath) {
  // NextVersion becomes the name of a folder that is removed and replaced below, so it is checked
  // before the disk is touched.
  if (!PatchVersion::IsWellFormed(NextVersion)) return "version \"" + NextVersion + "\" is not four integers";
  // Unpacked aside, recorded and saved, then renamed: a folder named for a version is always
  // complete and in the table, whenever the process ends.
  const std::string folder = engine::Paths::Combine(VersionFolderRoot(), NextVersion);
  const std::string tmp = folder + kTmpSuffix;
  std::error_code ec;
  // Leftovers of an earlier try would otherwise mix with the files of this package. A path that
  // does not exist is no error here.
  fs::remove_all(tmp, ec);
  std::vector<std::string> members;
  std::string error = ec ? "cannot clear " + tmp + ": " + ec.message()
                         : PatchPackage::UnpackTo(packagePath, tmp, [&members](const std::string& p) { members.push_back(p); });
  if (error.empty()) {
    for (const std::string& member : members) FixedFileList.Record(member, NextVersion);
    if (!SaveFixedFile()) error = "cannot save the patched-file table";
  }
  if (error.empty()) {
    // A rename cannot replace a directory that still has content, so an older folder of this
    // version goes first.
    fs::remove_all(folder, ec);
    if (!ec) fs::rename(tmp, folder, ec);
    if (ec) error = "cannot move " + tmp + " into place: " + ec.message();
  }
  if (!error.empty()) {
    fs::remove_all(tmp, ec);
    // The table must not name copies that are not there.
    if (!members.empty() && !VersionFolderExists(NextVersion)) {
      const std::string version = NextVersion;
      FixedFileList.DropVersions([&version](const std::string& v) { return v == version; });
      SaveFixedFile();
    }
  }
  return error;
}

void GrayFix::SpeedCallBack(float speed) { DownLoadSpeed = speed; }

void GrayFix::ErrorCallBack(const CustomDownloader::DownloadUnit& unit, const std::string& errorInfo) {
  LogManager::LogWarning("GrayFix: download of " + unit.downUrl + " failed: " + errorInfo);
  // Errors in a row of one step: another step's error starts the count again.
  if (NextVersion != ReDownLoadVersion) {
    ReDownLoadVersion = NextVersion;
    ReDownLoadCount = 0;
  }
  if (++ReDownLoadCount <= kSilentRetries) {
    Retry();
    return;
  }
  // Starting from zero gives a "yes" press four more silent retries before the dialog returns;
  // "no" goes back to the login.
  ReDownLoadCount = 0;
  Host().ShowDialogWindow_Natil("tmp_key_112_autoFix_8", 2, true, [this] { Retry(); },
                                [] { Host().OnClickReturnLogin(); }, "tmp_key_112_autoFix_9",
                                "tmp_key_112_autoFix_10");
}

void GrayFix::OnAllFix() {
  // Armed before the loader is told, because the loader's late step is what runs it. Without a
  // loader the reload runs at once.
  CorePorts::SetPatchReload(&Reload());
  if (ConfigLoader* loader = ConfigLoader::Instance.get()) loader->OnAllFix();
  else OnCallAllFix();
}

// The order matters: the table is saved before it is initialised again, old resources are released
// before configuration and scripts load anew, and the panels reopen after that. EndFix comes last
// because it calls into the Lua client that was just initialised again.
void GrayFix::OnCallAllFix() {
  SaveFixedFile();
  InitFixedFile();
  if (ResourceManager* rm = ResourceManager::Instance.get()) rm->OnFixReleaseAll();
  if (ConfigLoader* loader = ConfigLoader::Instance.get()) {
    loader->ReInit();
    loader->Init();
  }
  if (LuaClient* lua = LuaClient::Instance.get()) {
    lua->ReInit();
    LuaClient::GetMainState().Collect();
  }
  Host().SetDeviceAndChannelInfo();
  Host().LoadEffect();
  ResourcePorts::HeadDisplay().InitRes();
  for (const char* panel : {"VerticalMsg", "UIDialogEx", "UIDialogSure", "UIDialogTab", "GetItemPromptEffect"})
    Host().ReOpenPanel(panel);
  EndFix();
}

void GrayFix::EndFix() {
  if (LuaClient* lua = LuaClient::Instance.get()) lua->CallFunction("LoginData.BeginLoginConnect");
}

void GrayFix::RemoveUnfinishedUnpacks() {
  std::error_code ec;
  const fs::path root = VersionFolderRoot();
  if (fs::is_directory(root, ec)) {
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path& p = it->path();
      if (p.extension() != kTmpSuffix) continue;
      // A separate error code, so one folder that cannot be removed does not end the loop, which
      // stops on `ec`.
      std::error_code rm;
      fs::remove_all(p, rm);
      if (rm) LogManager::LogWarning("GrayFix: cannot remove the unfinished unpack " + p.string() + ": " + rm.message());
    }
  }
  // Rows whose version folder is gone are dropped, so lookups do not lead to missing copies; the
  // table is written only if something changed.
  std::size_t dropped = FixedFileList.DropVersions([this](const std::string& v) { return !VersionFolderExists(v); });
  if (dropped > 0) SaveFixedFile();
}
