#pragma once

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/strand.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace engine {

class MainThreadQueue;

using NetStrand = asio::strand<asio::io_context::executor_type>;
using NetEndpoints = std::vector<asio::ip::tcp::endpoint>;
// Runs on the service's worker, once per Resolve: the endpoints, or none and the error.
using ResolveCallback = std::function<void(NetEndpoints endpoints, std::error_code error)>;

// A pending Resolve. Cancel calls the callback back once with operation_aborted, unless it has
// called back already; a handle dropped without Cancel leaves the look-up running.
class ResolveHandle {
 public:
  ResolveHandle() = default;
  void Cancel();
  explicit operator bool() const { return job_ != nullptr; }

 private:
  friend class NetService;
  struct Job;
  explicit ResolveHandle(std::shared_ptr<Job> job) : job_(std::move(job)) {}
  std::shared_ptr<Job> job_;
};

// The socket service of one run: one asio io_context run by one worker thread. Completions run
// on the worker and touch no engine object; they reach the main thread only through PostToMain,
// which hands them to the engine's MainThreadQueue (drained in the frame's worker-results step).
//
// A handler that throws is reported as an error and the worker goes on. Stop cancels every
// socket and look-up the service knows of, lets their aborted completions run, and joins the
// worker; a closed socket's late completions are for its owner to ignore, by the generation it
// was opened under (ConnectionGeneration).
class NetService {
 public:
  static constexpr std::chrono::milliseconds kDefaultResolveTimeout{10'000};
  // The longest host text a look-up accepts (the longest DNS name).
  static constexpr std::size_t kMaxHostLength = 253;

  explicit NetService(MainThreadQueue& mainQueue);
  ~NetService();
  NetService(const NetService&) = delete;
  NetService& operator=(const NetService&) = delete;

  // Starts the worker; false (logged) when it runs already. Start after Stop starts afresh.
  bool Start();
  // Cancels every pending operation, lets the aborted completions run and joins the worker;
  // once it returns no handler runs. Work that keeps coming after the cancel is dropped after a
  // short grace (with a warning). From inside a handler it cancels and returns at once: the
  // worker ends after the aborted completions, and the next Start or Stop joins it.
  void Stop();
  bool running() const;
  // True on the worker thread (and inside RunOne).
  bool OnWorker() const;

  // Runs fn on the worker. Any thread.
  void Post(std::function<void()> fn);
  // Hands fn to the main thread; it runs at the next drain of the main-thread queue. Any thread.
  void PostToMain(std::function<void()> fn);
  // Stepwise running for tests, while the worker is not started: runs one ready handler on the
  // calling thread, waiting for one while operations are pending. Returns the number run (0 or 1).
  std::size_t RunOne();

  asio::io_context& context() { return *io_; }
  // A strand of the service's context; a socket made on it runs its completions in order.
  NetStrand MakeStrand();
  // A TCP socket whose completions run on `strand`. The service keeps a weak reference and
  // closes it, on the worker, when it stops.
  std::shared_ptr<asio::ip::tcp::socket> OpenSocket(const NetStrand& strand);
  // Shuts down both directions and closes the socket on its strand: pending operations complete
  // with operation_aborted. Any thread.
  void CloseSocket(const std::shared_ptr<asio::ip::tcp::socket>& socket, const NetStrand& strand);

  // Looks `host` up and calls back on the worker. A numeric address needs no look-up; a name is
  // looked up on a thread of its own, so a resolver that blocks holds no socket back: after
  // `timeout` the callback gets timed_out and a late answer is dropped. A host text that is
  // empty, longer than kMaxHostLength or holds control characters is refused (invalid_argument,
  // logged) before any look-up.
  ResolveHandle Resolve(std::string host, std::uint16_t port, ResolveCallback callback,
                        std::chrono::milliseconds timeout = kDefaultResolveTimeout);

  // The blocking look-up a Resolve runs on its thread: the system resolver unless replaced (tests
  // put one in that blocks or fails). An empty function puts the system resolver back.
  using HostLookup = std::function<std::error_code(const std::string& host, std::uint16_t port, NetEndpoints& out)>;
  void UseLookup(HostLookup lookup);
  static std::error_code SystemLookup(const std::string& host, std::uint16_t port, NetEndpoints& out);

  // Empty when `host` may be looked up, else why not.
  static std::string CheckHost(std::string_view host);

 private:
  struct Pending {
    std::weak_ptr<void> owner;
    std::function<void()> cancel;  // run on the worker
  };
  void Track(std::weak_ptr<void> owner, std::function<void()> cancel);
  // On the worker: cancels everything tracked.
  void CancelAll();
  void RunWorker();
  void JoinFinishedWorker();
  HostLookup lookup() const;

  MainThreadQueue& mainQueue_;
  // Shared with look-up threads, which may finish after the service is gone.
  std::shared_ptr<asio::io_context> io_;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_;

  mutable std::mutex mutex_;  // guards the fields below
  std::thread worker_;
  bool running_ = false;
  bool runEnded_ = false;
  std::condition_variable runEndedChanged_;
  std::vector<Pending> pending_;
  HostLookup lookup_ = &SystemLookup;
};

}  // namespace engine
