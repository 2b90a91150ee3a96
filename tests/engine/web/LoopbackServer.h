#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <httplib.h>

namespace web_test {

// A cpp-httplib server on an OS-chosen loopback port, run on its own thread for one test.
class LoopbackServer {
 public:
  LoopbackServer() = default;
  ~LoopbackServer() {
    ReleaseStalls();
    server.stop();
    if (thread_.joinable()) thread_.join();
  }

  // Call after the routes are set; the socket listens once this returns.
  void Start() {
    port_ = server.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server.listen_after_bind(); });
    // A stop before the listen loop has begun would be missed and the loop would run for ever.
    while (port_ > 0 && !server.is_running()) std::this_thread::yield();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // Stalling handlers wait here until the test ends.
  void WaitForRelease() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return released_; });
  }
  void ReleaseStalls() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    cv_.notify_all();
  }

  httplib::Server server;

 private:
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool released_ = false;
};

}  // namespace web_test
