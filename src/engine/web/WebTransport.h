#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/sys/Handover.h"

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

  // Called once by the transport, from any thread: hands the result over to the main thread
  // through the engine's hand-over of outside work. Later calls are ignored.
  void Finish(WebTransportResult result);

  // Set on the main thread before the transport starts the job. The ticket is completed by
  // Finish and dropped by Cancel; the queue is the main thread's (fakes count frames on it).
  Handover::Ticket ticket;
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
  // Main thread; also drops the job's ticket, so no frame waits for it.
  virtual void Cancel(const std::shared_ptr<WebJob>& job) {
    job->cancelled = true;
    job->ticket.Drop();
  }
};

}  // namespace engine
