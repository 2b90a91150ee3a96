#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/ClassInfo.h"
#include "resource/CustomDownloader.h"
#include "resource/FileVersionTable.h"
#include "resource/FixList.h"

// The client's picture of resource versions: the version graph from the patch list, the
// patched-file table ("fileversion.txt") and the version folders under "versiondata/"; it
// answers which folder holds the copy of a file for the resource version in use. The app and
// reached patch versions come from the start-up (CorePorts::GameVersions).
class GrayFix : public std::enable_shared_from_this<GrayFix> {
  MM_SHARED(GrayFix)
 public:
  static constexpr const char* kFileVersionName = "fileversion.txt";
  static constexpr const char* kVersionFolderName = "versiondata";

  struct FixDataNode {
    std::string Version;
    std::optional<PatchVersion> parsed;
    FixDataNode* LastVersion = nullptr;       // the version this one is patched from (edge read last)
    std::vector<FixDataNode*> NextVersion;    // one patch away, in patch-list order
    std::vector<std::string> Md5;             // package field of each NextVersion edge

    static void Link(FixDataNode& last, FixDataNode& next, const std::string& md5);
  };
  using NodeMap = std::unordered_map<std::string, std::unique_ptr<FixDataNode>, TextKeyHash, std::equal_to<>>;

  GrayFix() = default;
  GrayFix(const GrayFix&) = delete;
  GrayFix& operator=(const GrayFix&) = delete;

  // The single instance, created on first use.
  static const std::shared_ptr<GrayFix>& Instance();
  static void set_Instance(std::shared_ptr<GrayFix> instance);

  NodeMap FixNodeDic;
  FileVersionTable FixedFileList;
  std::string ServerUrl;
  std::string FastFixTargetVersion;
  std::string FastFixMd5;

  // ---- The patch run (PatchRun.cpp) ----------------------------------------------------------
  std::string TargetVersion;
  std::string NextVersion;
  bool IsFastFix = false;
  CustomDownloader::DownloadUnit downLoader;
  float DownLoadSpeed = 0;
  int64_t CurDownLoadSize = 0;
  int64_t AllDownLoadSize = 0;
  std::optional<std::string> curMD5;
  std::optional<std::string> curPlatform;
  int32_t ReDownLoadCount = 0;
  // The step (its version) whose download errors ReDownLoadCount counts: only that step's own
  // good package ends the count, not the fast-fix package a retry fetches on the way to it.
  std::string ReDownLoadVersion;
  int32_t NeedFixCount = 0;
  int32_t FinishFixCount = 0;

  // Whether BeginFix(version) has anything to do.
  bool NeedFix(const std::string& version) const;
  // Starts a run towards `version`, or ends at once with EndFix.
  void BeginFix(const std::string& version);
  void FastFix();
  // One step along the version graph from the reached version.
  void Fix();
  int32_t GetFixCount() const;
  void DownLoadCallback(int64_t cursize, int64_t allsize);
  void SpeedCallBack(float speed);
  void ErrorCallBack(const CustomDownloader::DownloadUnit& unit, const std::string& errorInfo);
  // Arms the configuration loader, whose late step then runs OnCallAllFix once.
  void OnAllFix();
  // The reload after the last patch: tables, scripts, head displays and standing panels.
  void OnCallAllFix();
  void EndFix();
  // Start-up clean-up: unfinished unpacks ("versiondata/*.tmp") go, and so do the table's
  // versions whose folder is absent; the table is saved when that changed it.
  void RemoveUnfinishedUnpacks();

  // Rebuilds the graph from line 1 of the patch list; line 2 is the fast-fix edge.
  void SetFixData(const std::string& data, const std::string& fastfix, const std::string& url);
  // Merges "fileversion.txt" into the table when the file exists.
  void InitFixedFile();
  // Writes the table to "fileversion.txt", replacing it only once the new text is complete.
  bool SaveFixedFile();
  // One unpacked patch file of `version`; refused (with an error) for a malformed version.
  bool RecordFixedFile(const std::string& key, const std::string& version);

  // The folder, relative to the writable folder, holding the copy of `path` for the resource
  // version `version`; "" when the package copy is to be read.
  std::string GetFileFolderPath(std::string_view path, std::string_view version) const;
  // True when version1 is at least version2; false when either has fewer than four integer fields.
  static bool CompareVersion(std::string_view version1, std::string_view version2);
  // True when `file` lies on the patch chain leading to `client` (or either is not in the graph).
  bool IsSubVersion(std::string_view client, std::string_view file) const;
  // True when `target` descends from `app`.
  bool IsSameAppVersion(std::string_view app, std::string_view target) const;
  // True when the reached patch version is below `version` (or either is malformed).
  bool NeedForceFix(std::string_view version) const;

  // A new app version: the table file and every version folder go.
  void OnFirstEnterGame();
  // Every stored setting goes, then OnFirstEnterGame.
  void FixClient();
  // Adopts a finished mini-client install that lives in the app version's folder.
  void OnFixMiniClient(const std::string& md5);

  static std::string GetMd5(const std::string& path);
  static std::string GetFolderMd5(const std::string& path);
  static std::vector<std::string> GetAllFiles(const std::string& path, const std::string& name, bool child);

  const FixDataNode* FindNode(std::string_view version) const;
  static std::string WritableFolder();
  static std::string FileVersionPath();
  static std::string VersionFolderRoot();

 private:
  // The retry of every dialog and silent retry: FastFix when the run began with it, else Fix.
  void Retry();
  void StartDownload();
  // Unpacks the downloaded package of NextVersion; "" on success, else what failed.
  std::string UnpackPackage(const std::string& packagePath);
  void SetReachedVersion(const std::string& version, bool store);
  std::string ReachedVersion() const;
  bool VersionFolderExists(std::string_view version) const;

  FixDataNode& NodeFor(const std::string& version);
  // True when `file` is `from` or one of its LastVersion ancestors. Bounded by the graph's size,
  // so a cycle in the patch list cannot hang it.
  bool OnChain(const FixDataNode* from, const FixDataNode* file) const;
};
