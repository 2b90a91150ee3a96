/*
 * Downloads the configured packages one at a time, checks each, unpacks them in the same order and
 * ends by asking to quit. Awake starts a chain that callbacks carry on: Fix fetches a package,
 * DownLoadCallback checks it and calls Fix for the next one, or BeginUnCompress after the last.
 * Update then drives the unpacker while State is UnCompress, and OnUnCompressFinish moves on to
 * the next package or to the final step. Downloading and unpacking keep separate indexes into
 * PackageList.
 */
#include "startup/MiniClientDownLoader.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <filesystem>
#include <system_error>

#include "core/CorePorts.h"
#include "core/LogManager.h"
#include "engine/core/Application.h"
#include "engine/core/Prefs.h"
#include "engine/core/Reflect.h"
#include "engine/files/Paths.h"
#include "net/NetWorkManager.h"
#include "resource/FixList.h"
#include "resource/GrayFix.h"
#include "startup/UICSRoleMicroPanel.h"
#include "resource/ResourcePorts.h"
#include "startup/StartupModule.h"
#include "ui/UITools.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSilentRetries = 4;

std::string Text(std::string_view key) { return CorePorts::LocalizedText().GetString(key); }

// The dialogs are those of the patch run: the same host shows them.
void Confirm(const char* key, std::function<void()> ok) {
  ResourcePorts::PatchRunHost().ShowNaTil(1, true, std::move(ok), nullptr, Text(key), "ok", "");
}

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// A decimal integer of 0 or more, or nothing.
std::optional<int64_t> ParseSize(std::string_view text) {
  int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars stops at the first character that is no digit, so "12MB" fails the end test; a
  // number too large for int64_t sets ec, and "-5" parses but falls to the sign test.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < 0) return std::nullopt;
  return v;
}

}  // namespace

std::string MiniClientDownLoader::Md5OfPackagePath(std::string_view path) {
  const std::size_t from = path.find("/m_");
  const std::size_t dot = path.rfind('.');
  // The last test keeps the length below from wrapping when the last dot stands before the name.
  // For "a/m_abc.zip", from is 1 and dot is 7, so 3 characters from index 4 give "abc".
  if (from == std::string_view::npos || dot == std::string_view::npos || dot < from + 3) return {};
  return std::string(path.substr(from + 3, dot - from - 3));
}

std::string MiniClientDownLoader::PackagePathProblem(std::string_view path) {
  // The same rules as a patch package's member: the path names a file inside the writable folder.
  if (!PatchPackage::IsSafeMemberPath(path)) return "is not a relative path inside the writable folder";
  const std::string md5 = Md5OfPackagePath(path);
  // Lower case matters because DownLoadCallback compares this text with the file's MD5 character
  // by character.
  if (md5.size() != 32 || !std::all_of(md5.begin(), md5.end(), IsLowerHex))
    return "names no MD5 of 32 lower-case hexadecimal digits between \"/m_\" and its last \".\"";
  return {};
}

std::string MiniClientDownLoader::AppVersion() const { return CorePorts::GameVersions().AppVersion(); }

void MiniClientDownLoader::Awake() {
  Instance = engine::Ref<MiniClientDownLoader>(this);
  const std::string list = NetWorkManager::miniClientPackageList.value_or("");
  const std::string size = NetWorkManager::miniClientSize.value_or("");
  if (list.empty()) return;
  for (std::string_view entry : FixList::Split(list, '|')) {
    if (std::string problem = PackagePathProblem(entry); !problem.empty()) {
      LogManager::LogError("MiniClientDownLoader: package \"" + std::string(entry) + "\" " + problem +
                           "; the mini client is not downloaded");
      // One bad entry gives up the whole list, including the entries already accepted, and nothing
      // has been fetched yet.
      PackageList.clear();
      return;
    }
    PackageList.emplace_back(entry);
  }
  std::optional<int64_t> total = ParseSize(size);
  if (!total || *total == 0) {
    LogManager::LogError("MiniClientDownLoader: miniClientSize \"" + size +
                         "\" is no byte count above 0; the progress shows no total");
    total = 0;
  }
  AllSize = *total;
  // PackageList has at least one entry here, which Fix needs for its index. Progress reported
  // before the panel exists is kept for ReportToPanel.
  Fix();
  UITools::OpenPanel(UICSRoleMicroPanel::kPanelName);
}

void MiniClientDownLoader::OnDestroy() {
  unpacker_.Close();
  // Awake overwrites Instance without a check, so an older object must not clear the reference to
  // a newer one.
  if (Instance.get() == this) Instance.reset();
}

// The panel hears only while it exists and has set its callbacks.
void MiniClientDownLoader::ReportProgress(int64_t done, int64_t all) {
  // The figures are stored before the panel is looked up, so a report made without a panel can be
  // repeated later.
  reported_ = true;
  reportedDone_ = done;
  reportedAll_ = all;
  UICSRoleMicroPanel* panel = UICSRoleMicroPanel::Instance.get();
  if (panel && panel->downloadCallback) panel->downloadCallback(done, all);
}

void MiniClientDownLoader::ReportUnzipFinished() {
  unzipped_ = true;
  UICSRoleMicroPanel* panel = UICSRoleMicroPanel::Instance.get();
  if (panel && panel->unzipFinished) panel->unzipFinished();
}

void MiniClientDownLoader::ReportToPanel() {
  if (reported_) ReportProgress(reportedDone_, reportedAll_);
  if (unzipped_) ReportUnzipFinished();
}

// Fetches the package at CurDownLoadPackageIndex. The first fetch, the next package and every
// retry come through here, so the caller moves the index first, or leaves it to fetch the same
// package again.
void MiniClientDownLoader::Fix() {
  State = DownLoadState::Down;
  const std::string& path = PackageList[static_cast<std::size_t>(CurDownLoadPackageIndex)];
  Md5 = Md5OfPackagePath(path);
  downLoader = CustomDownloader::DownloadUnit(NetWorkManager::miniClientUrl.value_or("") + "/" + path,
                                              engine::Paths::Combine(GrayFix::WritableFolder(), path));
  // The callbacks hold a Ref and test it, so one that arrives when the Ref gives null does
  // nothing.
  engine::Ref<MiniClientDownLoader> self(this);
  CustomDownloader::download(
      downLoader,
      [self](int64_t cur, int64_t all) {
        if (MiniClientDownLoader* d = self.get()) d->DownLoadCallback(cur, all);
      },
      [self](float speed) {
        if (MiniClientDownLoader* d = self.get()) d->SpeedCallBack(speed);
      },
      [self](const CustomDownloader::DownloadUnit& unit, const std::string& error) {
        if (MiniClientDownLoader* d = self.get()) d->ErrorCallBack(unit, error);
      });
}

void MiniClientDownLoader::DownLoadCallback(int64_t cursize, int64_t allsize) {
  CurDownLoadSize = cursize;
  CurPackageSize = allsize;
  const bool last = CurDownLoadPackageIndex + 1 == static_cast<int32_t>(PackageList.size());
  const bool complete = cursize == allsize;
  // Without a total, the progress reaches its end when the last package is in.
  const int64_t done = AllFinishPackageSize + cursize;
  // With packages of 100 and 50 bytes and AllSize 150, 20 bytes of the second report 120 of 150.
  // With AllSize 0 the total stays 0 until the last package completes, which then reports 150 of
  // 150.
  ReportProgress(done, AllSize > 0 ? AllSize : (last && complete ? done : 0));
  if (!complete) return;
  if (GrayFix::GetMd5(downLoader.savePath) != Md5) {
    std::error_code ec;
    // Neither the index nor AllFinishPackageSize has moved, so Fix fetches the same package and
    // its bytes are not counted twice. The error code keeps a failed removal from throwing.
    fs::remove(downLoader.savePath, ec);
    LogManager::LogWarning("MiniClientDownLoader: " + downLoader.savePath + " does not match its MD5; it is fetched again");
    engine::Ref<MiniClientDownLoader> self(this);
    Confirm("tmp_key_112_autoFix_2", [self] {
      if (MiniClientDownLoader* d = self.get()) d->Fix();
    });
    return;
  }
  if (last) {
    BeginUnCompress();
    return;
  }
  ++CurDownLoadPackageIndex;
  // Must come before Fix, since the next package's callbacks overwrite CurPackageSize and add
  // their own bytes to this sum.
  AllFinishPackageSize += CurPackageSize;
  Fix();
}

void MiniClientDownLoader::SpeedCallBack(float speed) { DownLoadSpeed = speed; }

void MiniClientDownLoader::ErrorCallBack(const CustomDownloader::DownloadUnit& unit, const std::string& errorInfo) {
  LogManager::LogWarning("MiniClientDownLoader: download of " + unit.downUrl + " failed: " + errorInfo);
  // The count covers all packages together: errors 1 to 4 retry at once, and from the fifth on the
  // player has to confirm.
  if (++ReDownLoadCount <= kSilentRetries) {
    Fix();
    return;
  }
  engine::Ref<MiniClientDownLoader> self(this);
  ResourcePorts::PatchRunHost().ShowDialogWindow_Natil(
      "tmp_key_112_autoFix_8", 1, true,
      [self] {
        if (MiniClientDownLoader* d = self.get()) d->Fix();
      },
      nullptr, "tmp_key_112_autoFix_9", "");
}

void MiniClientDownLoader::BeginUnCompress() {
  SaveFolder = engine::Paths::Combine(GrayFix::VersionFolderRoot(), AppVersion());
  SavePath = engine::Paths::Combine(GrayFix::WritableFolder(),
                                    PackageList[static_cast<std::size_t>(CurCompressPackageIndex)]);
  // Names left by a failed attempt must not be recorded with this package.
  written_.clear();
  unpacker_.viaTemp = true;  // the folder is live: each file is the old one or the whole new one
  std::string error = PatchVersion::IsWellFormed(AppVersion())
                          ? unpacker_.Open(SavePath, SaveFolder)
                          : "app version \"" + AppVersion() + "\" is not four integers";
  if (!error.empty()) {
    FailUnpack(error);
    return;
  }
  SaveFileCount = unpacker_.count();
  CurSaveFileIndex = 0;
  State = DownLoadState::UnCompress;
  // A package without members has nothing for Update to write, so it finishes here at once.
  if (SaveFileCount == 0) OnUnCompressFinish();
}

void MiniClientDownLoader::Update() {
  if (State != DownLoadState::UnCompress) return;
  // One call writes about a frame's budget and gathers the member names in written_, which
  // OnUnCompressFinish records.
  if (std::string error = unpacker_.NextWithin(frameBudget, written_); !error.empty()) {
    FailUnpack(error);
    return;
  }
  CurSaveFileIndex = unpacker_.done();
  if (CurSaveFileIndex == SaveFileCount) OnUnCompressFinish();
}

void MiniClientDownLoader::FailUnpack(const std::string& error) {
  unpacker_.Close();
  LogManager::LogError("MiniClientDownLoader: unpack of " + SavePath + " failed: " + error);
  std::error_code ec;
  fs::remove_all(SaveFolder, ec);
  GrayFix& store = *GrayFix::Instance();
  const std::string app = AppVersion();
  // The folder holds the files of earlier packages too, so all entries of this version go with it;
  // otherwise the table would list deleted files. It is saved only when an entry was dropped.
  if (store.FixedFileList.DropVersions([&app](const std::string& v) { return v == app; }) > 0) store.SaveFixedFile();
  // Every package is still on disk: the unpack begins again with the first.
  CurCompressPackageIndex = 0;
  // Leaving UnCompress stops Update from using the closed unpacker while the dialog waits.
  State = DownLoadState::Down;
  engine::Ref<MiniClientDownLoader> self(this);
  Confirm("tmp_key_112_autoFix_4", [self] {
    if (MiniClientDownLoader* d = self.get()) d->BeginUnCompress();
  });
}

void MiniClientDownLoader::OnUnCompressFinish() {
  unpacker_.Close();
  // Each package's files are in the table, saved, before the next package begins.
  GrayFix& store = *GrayFix::Instance();
  const std::string app = AppVersion();
  for (const std::string& member : written_) store.RecordFixedFile(member, app);
  written_.clear();
  // A failed save is only logged; the unpack goes on with the next package.
  if (!store.SaveFixedFile()) LogManager::LogError("MiniClientDownLoader: the patched-file table could not be saved");
  if (CurCompressPackageIndex + 1 == static_cast<int32_t>(PackageList.size())) {
    OnAllFileCompressFinish();
    return;
  }
  ++CurCompressPackageIndex;
  BeginUnCompress();
}

void MiniClientDownLoader::OnAllFileCompressFinish() {
  std::error_code ec;
  for (const std::string& path : PackageList) fs::remove(engine::Paths::Combine(GrayFix::WritableFolder(), path), ec);
  // Taken after the last package, so the stored value covers the complete folder.
  engine::Prefs::SetString(kDoneKey, GrayFix::GetFolderMd5(SaveFolder));
  engine::Prefs::Save();
  ReportUnzipFinished();
  // Done keeps Update idle while the quit dialog is open.
  State = DownLoadState::Done;
  Confirm("tmp_key_112_autoFix_5", [] { engine::Application::Quit(); });
}

void ReflectMiniClientDownLoader() {
  // Works by itself from its creation; scripts reach nothing of it.
  engine::Reflect<MiniClientDownLoader>();
}
