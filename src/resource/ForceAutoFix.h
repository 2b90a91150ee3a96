#pragma once

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/core/Variant.h"
#include "resource/ResPackageConfig.h"

// The resource-package updater: fetches the package list from `ConfigPath`, compares each
// numbered package's version with the one stored on the device, asks before a large download on
// a mobile network, fetches the needed packages highest priority first from `Path`, checks their
// size and MD5, unpacks them into the writable folder and reports through the end callback. A
// host creates the component, sets the three statics and calls Init; nothing else starts it.
//
// Preference keys: "package<id>" the package's version on the device (-1 after a failed
// download); "temp_package<id>" set when a package arrives and deleted when an update completes;
// each unpacked member's lower-cased path, the package's version; each path of a failed
// package's `Paths`, -1.
class ForceAutoFix : public engine::Behaviour {
  MM_OBJECT(ForceAutoFix, engine::Behaviour)
 public:
  using Action = std::function<void()>;

  static inline engine::PerEngine<engine::Ref<ForceAutoFix>> Instance;
  static inline engine::PerEngine<std::string> Path;            // base URL of the package files
  static inline engine::PerEngine<std::string> ConfigPath;      // URL of the package-list bundle
  static inline engine::PerEngine<std::string> NextFixVersion;  // stored as "FixVersion" after a complete update

  // Package states in needUpdateTab.
  static constexpr int kRequested = 0;
  static constexpr int kDone = -1;
  static constexpr int kAttempts = 3;
  // The list's retry waits start here and double up to the cap.
  static constexpr float kListRetryFirst = 1.0f;
  static constexpr float kListRetryCap = 60.0f;
  // A package comes in one answer held in memory, which the downloader caps at 512 MiB: a list
  // row of a larger (or negative) size is corrupt.
  static constexpr int64_t kLargestPackage = int64_t{512} << 20;

  int Point = 1;
  bool IsUpdate = false;
  bool IsForce = false;
  Action EndCallBack;
  std::map<int, int> needUpdateTab;
  int notUpdateTabCount = 0;
  int NeedDownCount = 0;
  int64_t NeedDownLenght = 0;
  int DownCount = 0;
  int64_t DownLenght = 0;
  bool HoldOn = false;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  // Starts an update (`fix`) or ends at once; `point` is the load point reached.
  void Init(bool fix, bool force, int point, Action callback);
  void SetEndCallBack(Action callback);
  float GetNeedDownloadSize() const;
  static float GetDownloadSize();

  void BeginUpdate();
  void OnLoadConfig(engine::Variant contex, engine::Bytes bytes);
  void CompareVersion();
  void OnDownLoadRes(engine::Variant obj1, engine::Bytes bytes);
  static std::string GetMd5(const engine::Bytes& bytes);
  void EndUpdate();

  // Checks every member of a package, then writes each into the writable folder as its path up
  // to the last "." plus ".bytes" (through a temporary file moved into place); "" with the
  // members' lower-cased paths in `paths`, or why the package is refused.
  static std::string Unpack(std::span<const uint8_t> bytes, std::vector<std::string>& paths);

  // The package list of the last comparison, in download order (tests and the run summary).
  const std::vector<int>& DownloadOrder() const { return downloadOrder_; }

 private:
  // Every piece of state a pass starts from, as Init leaves it.
  void ResetPass();
  void StartDownloads();
  void RequestPackage(int id);
  void RetryListLater(const std::string& url);

  std::shared_ptr<ResPackageConfig> config_;
  std::vector<int> downloadOrder_;
  bool compared_ = false;      // this pass reached the comparison (the list was read)
  float listRetryWait_ = 0;    // the next wait before the list is asked again
  float listRetryAt_ = -1;     // when a failed list is asked again; -1 when no retry waits
  std::string listRetryUrl_;
};
