#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace engine {

// Wall clock in milliseconds since 1970-01-01 UTC. Readable from any thread; tests fix it.
class DeviceClock {
 public:
  static std::int64_t NowMs();
  // From now on NowMs() returns ms until ClearOverride().
  static void SetOverrideMs(std::int64_t ms);
  static void AdvanceOverrideMs(std::int64_t deltaMs);
  static void ClearOverride();
};

// One background thread running a function that watches its stop token. Joins on destruction.
class WorkerThread {
 public:
  using Body = std::function<void(std::stop_token)>;

  WorkerThread() = default;
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Refused (false, logged) while a previous body still runs; a finished one is joined first.
  bool Start(Body body);
  void RequestStop();
  void Join();
  // True from Start until the body returns.
  bool isAlive() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
  std::stop_source stop_;
};

// Calls a callback on its own thread every periodMs until stopped. Stopping wakes the thread at once.
class PeriodicTimer {
 public:
  PeriodicTimer() = default;
  ~PeriodicTimer();
  PeriodicTimer(const PeriodicTimer&) = delete;
  PeriodicTimer& operator=(const PeriodicTimer&) = delete;

  // Refused (false, logged) for a period below 1 ms or an empty callback. A running timer is stopped first.
  bool Start(int periodMs, std::function<void()> callback);
  // Returns once the thread has ended; from inside the callback it only marks the stop.
  void Stop();
  bool isRunning() const;

 private:
  struct Shared;
  bool onOwnThread() const;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

// The one way worker threads reach the main thread: they post, the frame loop drains.
class MainThreadQueue {
 public:
  // Thread-safe. An empty function is ignored.
  void Post(std::function<void()> fn);
  // Runs, on the calling thread and in posting order, everything posted before the drain began;
  // posts made meanwhile wait for the next drain. A throwing function is reported and the rest run.
  // Returns the number of functions run.
  std::size_t Drain();
  std::size_t pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
};

}  // namespace engine
