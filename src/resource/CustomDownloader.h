#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Behaviour.h"

// Fetches one file over HTTP into the writable folder on a worker thread, resuming from the
// bytes of an earlier attempt ("<savePath>.temp"). Progress, speed and failure reach the caller
// on the main thread, through the component's per-frame hand-over. One download at a time for
// the whole process; the component only hands over and stops the download at quit.
class CustomDownloader : public engine::Behaviour {
  MM_OBJECT(CustomDownloader, engine::Behaviour)
 public:
  struct DownloadUnit {
    std::string downUrl;
    std::string savePath;  // the finished file

    DownloadUnit() = default;
    DownloadUnit(std::string url, std::string path) : downUrl(std::move(url)), savePath(std::move(path)) {}
  };

  // cursize below allsize while bytes arrive (allsize 0 while the total is unknown), then once
  // cursize == allsize when the whole file is at savePath.
  using ProgressCallback = std::function<void(int64_t cursize, int64_t allsize)>;
  // Kilobytes received in the last second: 0 at the start, then about once a second.
  using SpeedCallback = std::function<void(float speed)>;
  // Once, when the download fails; nothing follows it.
  using ErrorCallback = std::function<void(const DownloadUnit& unit, const std::string& error)>;

  static constexpr int OneReadLen = 16384;        // bytes per block
  static constexpr int TimeOutWait = 5000;        // ms to connect
  static constexpr int ReadWriteTimeOut = 10000;  // ms without data

  // Main thread. Stops the download in progress (waiting for its worker, whose reports are
  // dropped from then on), then starts this one and returns.
  static void download(const DownloadUnit& downUnit, ProgressCallback callBack, SpeedCallback speedCallBack,
                       ErrorCallback errorCallBack);
  // Main thread. Stops the download in progress; none of its reports is delivered afterwards.
  static void stop();
  // Main thread: runs the pending progress, error and speed reports (the latest of each).
  static void DeliverPending();
  // True while a worker is fetching.
  static bool IsBusy();

  void Update() override;
  void OnApplicationQuit() override;
  void OnDestroy() override;
};
