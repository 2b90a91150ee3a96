#include "engine/sys/Threads.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <limits>
#include <string>

#include "engine/log/Log.h"

namespace engine {
namespace {

constexpr std::int64_t kNoOverride = std::numeric_limits<std::int64_t>::min();
std::atomic<std::int64_t> g_overrideMs{kNoOverride};

// Reports what escaped a callback so that the caller's loop can go on.
void ReportCurrentException(const char* where) {
  try {
    throw;
  } catch (const std::exception& e) {
    LogMessage(LogType::Exception, e.what());
  } catch (...) {
    LogMessage(LogType::Exception, std::string("unknown exception in ") + where);
  }
}

}  // namespace

// ---- DeviceClock

std::int64_t DeviceClock::NowMs() {
  std::int64_t fixed = g_overrideMs.load(std::memory_order_acquire);
  if (fixed != kNoOverride) return fixed;
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void DeviceClock::SetOverrideMs(std::int64_t ms) { g_overrideMs.store(ms, std::memory_order_release); }

void DeviceClock::AdvanceOverrideMs(std::int64_t deltaMs) {
  std::int64_t cur = g_overrideMs.load();
  for (;;) {
    // Without an override, advancing starts from the real clock.
    std::int64_t base = cur == kNoOverride ? NowMs() : cur;
    if (g_overrideMs.compare_exchange_weak(cur, base + deltaMs)) return;
  }
}

void DeviceClock::ClearOverride() { g_overrideMs.store(kNoOverride, std::memory_order_release); }

// ---- WorkerThread

struct WorkerThread::Shared {
  std::atomic<bool> alive{false};
};

WorkerThread::~WorkerThread() {
  RequestStop();
  if (thread_.joinable()) {
    // Destroyed by its own body: the body keeps only shared state, so letting it finish alone is safe.
    if (thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();
    } else {
      thread_.join();
    }
  }
}

bool WorkerThread::Start(Body body) {
  if (!body) {
    LogError("WorkerThread: no function to run");
    return false;
  }
  if (isAlive()) {
    LogError("WorkerThread: already running");
    return false;
  }
  Join();
  shared_ = std::make_shared<Shared>();
  shared_->alive = true;
  stop_ = std::stop_source();
  thread_ = std::thread([shared = shared_, token = stop_.get_token(), body = std::move(body)] {
    try {
      body(token);
    } catch (...) {
      ReportCurrentException("a worker thread");
    }
    shared->alive = false;
  });
  return true;
}

void WorkerThread::RequestStop() { stop_.request_stop(); }

void WorkerThread::Join() {
  if (!thread_.joinable()) return;
  if (thread_.get_id() == std::this_thread::get_id()) {
    LogError("WorkerThread: a thread cannot join itself");
    return;
  }
  thread_.join();
}

bool WorkerThread::isAlive() const { return shared_ && shared_->alive; }

// ---- PeriodicTimer

struct PeriodicTimer::Shared {
  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;
  std::atomic<bool> running{false};
};

namespace {
// The timer whose thread this is. Its callback learns it from here, never from thread_, which the
// owner's thread may still be assigning while the first tick runs.
thread_local const void* t_timerOfThisThread = nullptr;
}  // namespace

bool PeriodicTimer::onOwnThread() const { return shared_ && t_timerOfThisThread == shared_.get(); }

PeriodicTimer::~PeriodicTimer() {
  if (onOwnThread()) {
    // Destroyed by its own callback: the thread keeps only shared state and ends by itself.
    Stop();
    thread_.detach();
    return;
  }
  Stop();
}

bool PeriodicTimer::Start(int periodMs, std::function<void()> callback) {
  if (periodMs < 1) {
    LogError("PeriodicTimer: period must be at least 1 ms, got " + std::to_string(periodMs));
    return false;
  }
  if (!callback) {
    LogError("PeriodicTimer: no callback");
    return false;
  }
  if (onOwnThread()) {
    LogError("PeriodicTimer: cannot restart from its own callback");
    return false;
  }
  Stop();
  shared_ = std::make_shared<Shared>();
  shared_->running = true;
  thread_ = std::thread([shared = shared_, periodMs, callback = std::move(callback)] {
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds(periodMs);
    t_timerOfThisThread = shared.get();
    auto due = Clock::now() + period;
    std::unique_lock lock(shared->mutex);
    while (!shared->stop) {
      if (shared->wake.wait_until(lock, due, [&] { return shared->stop; })) break;
      lock.unlock();
      try {
        callback();
      } catch (...) {
        ReportCurrentException("a periodic timer");
      }
      lock.lock();
      // A slow callback does not cause a burst of catch-up calls.
      due += period;
      if (auto now = Clock::now(); due < now) due = now + period;
    }
    shared->running = false;
  });
  return true;
}

void PeriodicTimer::Stop() {
  if (shared_) {
    {
      std::lock_guard lock(shared_->mutex);
      shared_->stop = true;
    }
    shared_->wake.notify_all();
  }
  if (!onOwnThread() && thread_.joinable()) thread_.join();
}

bool PeriodicTimer::isRunning() const { return shared_ && shared_->running; }

// ---- MainThreadQueue

void MainThreadQueue::Post(std::function<void()> fn) {
  if (!fn) return;
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(fn));
}

std::size_t MainThreadQueue::Drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(queue_);
  }
  for (auto& fn : batch) {
    try {
      fn();
    } catch (...) {
      ReportCurrentException("a main-thread call");
    }
  }
  return batch.size();
}

std::size_t MainThreadQueue::pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

}  // namespace engine
