#pragma once

#include <mutex>
#include <thread>
#include <vector>

#include "engine/web/WebTransport.h"

namespace engine {

// Runs every transfer on one worker thread with a curl multi handle; file:// URLs are read there
// too. Destruction cancels what is left and joins the thread.
class CurlTransport : public WebTransport {
 public:
  CurlTransport();
  ~CurlTransport() override;
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  void Start(std::shared_ptr<WebJob> job) override;
  void Cancel(const std::shared_ptr<WebJob>& job) override;

 private:
  struct Transfer;
  void Run();
  void Wake();

  void* multi_ = nullptr;  // CURLM*
  std::mutex mutex_;
  std::vector<std::shared_ptr<WebJob>> incoming_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace engine
