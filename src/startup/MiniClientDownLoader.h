#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "resource/CustomDownloader.h"
#include "resource/PatchPackage.h"

enum class DownLoadState : int32_t { Down = 0, UnCompress = 1, Done = 2 };

// The mini client's download: an installation shipped without part of its resources fetches
// the packages the web configuration lists (NetWorkManager's mini-client statics), one after
// another, checks each against the MD5 in its name, then unpacks them all into the app
// version's folder a budget of bytes per frame, records every file in the patched-file table,
// stores "InitMiniClient" and asks for a restart. It works from its creation on.
class MiniClientDownLoader : public engine::Behaviour {
  MM_OBJECT(MiniClientDownLoader, engine::Behaviour)
 public:
  static constexpr int64_t kFrameBudget = 104857600;  // bytes of members written per frame
  static constexpr const char* kDoneKey = "InitMiniClient";

  static inline engine::PerEngine<engine::Ref<MiniClientDownLoader>> Instance;

  CustomDownloader::DownloadUnit downLoader;
  float DownLoadSpeed = 0;
  int32_t ReDownLoadCount = 0;  // never reset: after four silent retries every error asks
  int64_t AllSize = 0;          // 0 when the configuration gave no usable total
  int64_t AllFinishPackageSize = 0;
  int64_t CurDownLoadSize = 0;
  int64_t CurPackageSize = 0;
  std::string Md5;
  std::vector<std::string> PackageList;
  int32_t CurDownLoadPackageIndex = 0;
  int32_t CurCompressPackageIndex = 0;
  std::string SaveFolder;
  std::string SavePath;
  int32_t SaveFileCount = 0;
  int32_t CurSaveFileIndex = 0;
  DownLoadState State = DownLoadState::Down;
  // Bytes of members one frame writes before it stops (after the member that passes it).
  int64_t frameBudget = kFrameBudget;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void Fix();
  void DownLoadCallback(int64_t cursize, int64_t allsize);
  void SpeedCallBack(float speed);
  void ErrorCallBack(const CustomDownloader::DownloadUnit& unit, const std::string& errorInfo);
  void BeginUnCompress();
  void OnUnCompressFinish();
  void OnAllFileCompressFinish();

  // The MD5 of a package path: the text between the first "/m_" and the last "."; "" when there
  // is none.
  static std::string Md5OfPackagePath(std::string_view path);
  // Why a listed package path cannot be fetched and saved, or "" when it can: a relative path
  // inside the writable folder whose MD5 is 32 lower-case hexadecimal digits.
  static std::string PackagePathProblem(std::string_view path);

  // Tells the mini-client panel the latest progress again, and the end of the unpack when it
  // came: the panel asks once its template is in, so that reports made while it loaded count.
  void ReportToPanel();

 private:
  // The unpack failed: the folder goes with the table's entries for it, and the unpack starts
  // again from the first package (all are still on disk).
  void FailUnpack(const std::string& error);
  void ReportProgress(int64_t done, int64_t all);
  void ReportUnzipFinished();
  std::string AppVersion() const;

  PatchPackage::Unpacker unpacker_;
  std::vector<std::string> written_;  // members of the package being unpacked
  bool reported_ = false;             // a progress report was made
  int64_t reportedDone_ = 0, reportedAll_ = 0;
  bool unzipped_ = false;  // every package is unpacked
};
