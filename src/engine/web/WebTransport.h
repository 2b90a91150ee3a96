#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class MainThreadQueue;

struct WebTransportRequest {
  std::string url;
  std::string method = "GET";
  std::vector<std::string> headers;  // "Name: value"
  std::vector<uint8_t> body;
  int timeoutSeconds = 0;            // 0: none
};

struct WebTransportResult {
  long responseCode = 0;
  std::vector<uint8_t> body;
  std::string error;                 // empty on success
};

// One transfer as the transport sees it: plain data only, shared with the worker thread.
class WebJob : public std::enable_shared_from_this<WebJob> {
 public:
  WebTransportRequest request;
  std::atomic<float> progress{0};
  std::atomic<bool> cancelled{false};

  // Called once by the transport, from any thread: hands the result to the main thread queue
  // that was captured when the request started. Later calls are ignored.
  void Finish(WebTransportResult result);

  // Set on the main thread before the transport starts the job.
  MainThreadQueue* queue = nullptr;
  std::function<void(WebTransportResult&)> onMainThread;

 private:
  std::atomic<bool> finished_{false};
};

// How requests reach the network: curl on a worker thread, or a fake for tests above the engine.
class WebTransport {
 public:
  virtual ~WebTransport() = default;
  // Main thread. The job ends with Finish, or never once cancelled.
  virtual void Start(std::shared_ptr<WebJob> job) = 0;
  virtual void Cancel(const std::shared_ptr<WebJob>& job) { job->cancelled = true; }
};

}  // namespace engine
