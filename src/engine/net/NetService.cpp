/*
 * Runs asio sockets and host look-ups on one worker thread that can be started and stopped
 * repeatedly. Work is posted to a shared io_context, and a work guard keeps the worker waiting
 * between handlers until Stop drops it. Sockets and look-ups are recorded with a cancel function,
 * which Stop has run on the worker before the thread is joined. A look-up can end by answer,
 * time-out or cancel; each goes through the job's Finish on the worker, and the first one wins.
 * The mutex is released before cancel functions run or a thread is joined.
 */
#include "engine/net/NetService.h"

#include <asio/dispatch.hpp>
#include <asio/ip/address.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

#include <algorithm>
#include <exception>

#include "engine/log/Log.h"
#include "engine/sys/Threads.h"

namespace engine {
namespace {

// The service whose handlers run on this thread (its worker, or a thread inside RunOne).
thread_local const NetService* t_runningService = nullptr;

// How long Stop waits for the aborted completions to run before it drops what is left.
constexpr std::chrono::seconds kStopGrace{2};

// Restores the previous service instead of null, so RunOne on one service inside a handler of
// another leaves the outer mark intact.
struct RunningScope {
  const NetService* previous;
  explicit RunningScope(const NetService* s) : previous(t_runningService) { t_runningService = s; }
  ~RunningScope() { t_runningService = previous; }
};

// Call only from inside a catch block: the bare throw rethrows the current exception, and without
// one it would terminate the program.
void ReportHandlerException() {
  try {
    throw;
  } catch (const std::exception& e) {
    LogError(std::string("NetService: a handler threw: ") + e.what());
  } catch (...) {
    LogError("NetService: a handler threw an unknown exception");
  }
}

// A host text fit for a log line: control characters escaped, at most 80 characters.
std::string Printable(std::string_view host) {
  std::string out;
  // Read as unsigned char, because bytes from 0x80 up could be negative as char and pass for
  // control characters. A newline comes out as \x0a.
  for (unsigned char c : host.substr(0, 80)) {
    if (c < 0x20 || c == 0x7f) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (host.size() > 80) out += "...";
  return out;
}

}  // namespace

// ---- ResolveHandle

struct ResolveHandle::Job : std::enable_shared_from_this<ResolveHandle::Job> {
  // Weak, so a look-up thread still blocked in the resolver does not keep the context alive.
  std::weak_ptr<asio::io_context> io;
  // The fields below are only touched on the worker.
  ResolveCallback callback;
  std::unique_ptr<asio::steady_timer> timer;
  bool finished = false;

  // Worker only. Later outcomes find finished set and do nothing; the callback is moved out first,
  // so the job no longer holds what it captured.
  void Finish(NetEndpoints endpoints, std::error_code error) {
    if (finished) return;
    finished = true;
    timer.reset();  // cancels the time-out
    ResolveCallback cb = std::move(callback);
    callback = nullptr;
    if (cb) cb(std::move(endpoints), error);
  }
  // Any thread.
  void PostFinish(NetEndpoints endpoints, std::error_code error) {
    std::shared_ptr<asio::io_context> context = io.lock();
    if (!context) return;  // the service is gone: nobody is left to call back
    asio::post(*context, [job = shared_from_this(), endpoints = std::move(endpoints), error]() mutable {
      job->Finish(std::move(endpoints), error);
    });
  }
};

// Posted to the worker, so the callback does not run inside Cancel. An empty handle does nothing.
void ResolveHandle::Cancel() {
  if (job_) job_->PostFinish({}, asio::error::operation_aborted);
}

// ---- NetService

NetService::NetService(MainThreadQueue& mainQueue)
    : mainQueue_(mainQueue), io_(std::make_shared<asio::io_context>(1)) {}

NetService::~NetService() { Stop(); }

bool NetService::Start() {
  // Joining the old worker from its own handler would wait for itself.
  if (OnWorker()) {
    LogError("NetService: Start from inside a handler is refused");
    return false;
  }
  if (running()) {
    LogError("NetService: already running");
    return false;
  }
  JoinFinishedWorker();  // one that stopped itself from a handler
  std::lock_guard lock(mutex_);
  // Checked again, as another thread may have started the service while the lock was free.
  if (running_) {
    LogError("NetService: already running");
    return false;
  }
  // Once run has returned for lack of work or after a stop, the context must be restarted before
  // it can run again.
  io_->restart();
  // Without this guard run would return as soon as no handler was pending.
  work_.emplace(io_->get_executor());
  running_ = true;
  runEnded_ = false;
  worker_ = std::thread([this] { RunWorker(); });
  return true;
}

void NetService::RunWorker() {
  RunningScope scope(this);
  for (;;) {
    try {
      io_->run();
      break;
    } catch (...) {
      // The context may be run again at once: the other connections go on.
      ReportHandlerException();
    }
  }
  std::lock_guard lock(mutex_);
  runEnded_ = true;
  runEndedChanged_.notify_all();
}

void NetService::Stop() {
  bool wasRunning = false;
  {
    std::lock_guard lock(mutex_);
    // Taken and cleared under the lock, so of several simultaneous Stops just one cancels.
    wasRunning = running_;
    running_ = false;
  }
  if (wasRunning) {
    // Cancelled on the worker, where every handler runs; their aborted completions follow, then
    // the context runs out of work and the worker's run returns.
    if (OnWorker()) {
      CancelAll();
    } else {
      asio::post(*io_, [this] { CancelAll(); });
    }
    // Dropped only after the cancel is queued; otherwise an idle worker could end before CancelAll
    // reached it.
    work_.reset();
  }
  if (OnWorker()) return;  // the worker ends after this handler; the next Start or Stop joins it
  JoinFinishedWorker();
}

void NetService::JoinFinishedWorker() {
  std::thread worker;
  {
    std::unique_lock lock(mutex_);
    if (!worker_.joinable()) return;
    // The predicate covers a worker that ended before the wait began, and spurious wake-ups.
    if (!runEndedChanged_.wait_for(lock, kStopGrace, [this] { return runEnded_; })) {
      LogWarning("NetService: handlers still queued after the stop; they are dropped");
      // Makes run return without the queued handlers; a handler already running is still waited
      // for in the join.
      io_->stop();
    }
    // Moved out so that the join happens without the lock, which RunWorker needs for its last
    // step.
    worker = std::move(worker_);
  }
  worker.join();
}

bool NetService::running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

bool NetService::OnWorker() const { return t_runningService == this; }

void NetService::Post(std::function<void()> fn) {
  if (fn) asio::post(*io_, std::move(fn));
}

void NetService::PostToMain(std::function<void()> fn) { mainQueue_.Post(std::move(fn)); }

std::size_t NetService::RunOne() {
  if (running()) {
    LogError("NetService: RunOne is for a service whose worker is not started");
    return 0;
  }
  // Running out of work leaves the context stopped, and run_one would then return 0 at once.
  if (io_->stopped()) io_->restart();
  RunningScope scope(this);
  try {
    return io_->run_one();
  } catch (...) {
    ReportHandlerException();
    // A handler that threw still counts as run.
    return 1;
  }
}

NetStrand NetService::MakeStrand() { return asio::make_strand(io_->get_executor()); }

std::shared_ptr<asio::ip::tcp::socket> NetService::OpenSocket(const NetStrand& strand) {
  auto socket = std::make_shared<asio::ip::tcp::socket>(strand);
  // Weak, so that the tracking entry does not keep alive a socket its owners have dropped.
  std::weak_ptr<asio::ip::tcp::socket> weak = socket;
  Track(socket, [weak] {
    if (auto s = weak.lock()) {
      // Errors are ignored because shutting down an unconnected socket fails, and the close must
      // still follow.
      std::error_code ignored;
      s->shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
      s->close(ignored);
    }
  });
  return socket;
}

void NetService::CloseSocket(const std::shared_ptr<asio::ip::tcp::socket>& socket, const NetStrand& strand) {
  if (!socket) return;
  // Runs at once when already on the strand, else it is queued; the captured pointer keeps the
  // socket alive until then.
  asio::dispatch(strand, [socket] {
    std::error_code ignored;
    if (socket->is_open()) socket->shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket->close(ignored);
  });
}

void NetService::Track(std::weak_ptr<void> owner, std::function<void()> cancel) {
  std::lock_guard lock(mutex_);
  // Pruning on each addition keeps entries of vanished owners from piling up.
  std::erase_if(pending_, [](const Pending& p) { return p.owner.expired(); });
  pending_.push_back({std::move(owner), std::move(cancel)});
}

void NetService::CancelAll() {
  std::vector<Pending> all;
  {
    std::lock_guard lock(mutex_);
    // Taken out under the lock and cancelled without it: a callback may call Resolve or
    // OpenSocket, whose Track locks the same mutex.
    all.swap(pending_);
  }
  for (Pending& p : all) {
    if (p.owner.expired()) continue;
    // Caught per entry, so one throwing callback does not leave the rest uncancelled.
    try {
      p.cancel();
    } catch (...) {
      ReportHandlerException();
    }
  }
}

std::error_code NetService::SystemLookup(const std::string& host, std::uint16_t port, NetEndpoints& out) {
  // A private context lets this block on any thread without touching the service.
  asio::io_context local;
  asio::ip::tcp::resolver resolver(local);
  std::error_code error;
  auto results = resolver.resolve(host, std::to_string(port), error);
  if (!error)
    for (const auto& entry : results) out.push_back(entry.endpoint());
  return error;
}

// Affects later Resolve calls; one already made holds its own copy of the function.
void NetService::UseLookup(HostLookup lookup) {
  std::lock_guard lock(mutex_);
  lookup_ = lookup ? std::move(lookup) : HostLookup(&SystemLookup);
}

NetService::HostLookup NetService::lookup() const {
  std::lock_guard lock(mutex_);
  return lookup_;
}

std::string NetService::CheckHost(std::string_view host) {
  if (host.empty()) return "the host is empty";
  if (host.size() > kMaxHostLength)
    return "the host is " + std::to_string(host.size()) + " characters long, more than " +
           std::to_string(kMaxHostLength);
  for (unsigned char c : host)
    if (c < 0x20 || c == 0x7f) return "the host holds a control character";
  return {};
}

// Refused and numeric hosts are answered by a posted Finish, so in no case does the callback run
// before this returns.
ResolveHandle NetService::Resolve(std::string host, std::uint16_t port, ResolveCallback callback,
                                  std::chrono::milliseconds timeout) {
  auto job = std::make_shared<ResolveHandle::Job>();
  job->io = io_;
  job->callback = std::move(callback);
  ResolveHandle handle(job);

  if (std::string why = CheckHost(host); !why.empty()) {
    LogError("NetService: refused to look up '" + Printable(host) + "': " + why);
    job->PostFinish({}, asio::error::invalid_argument);
    return handle;
  }
  std::error_code notNumeric;
  const asio::ip::address address = asio::ip::make_address(host, notNumeric);
  if (!notNumeric) {
    job->PostFinish({asio::ip::tcp::endpoint(address, port)}, {});
    return handle;
  }

  std::weak_ptr<ResolveHandle::Job> weakJob = job;
  Track(job, [weakJob] {
    if (auto j = weakJob.lock()) j->Finish({}, asio::error::operation_aborted);
  });
  asio::post(*io_, [this, job, lookup = lookup(), host = std::move(host), port, timeout] {
    if (job->finished) return;  // cancelled before it began
    // Created here and not in the caller's thread, since the job's timer belongs to the worker.
    job->timer = std::make_unique<asio::steady_timer>(*io_, timeout);
    job->timer->async_wait([weak = std::weak_ptr<ResolveHandle::Job>(job)](std::error_code ec) {
      // An error here means the timer was cancelled, as Finish does when it resets it.
      if (ec) return;
      if (auto j = weak.lock()) j->Finish({}, asio::error::timed_out);
    });
    // The system resolver may block for long: it gets a thread of its own, which outlives a
    // time-out or a cancel and then finds the job finished.
    std::thread([job, lookup, host, port] {
      NetEndpoints endpoints;
      std::error_code error;
      // An exception leaving a thread's function would terminate the process.
      try {
        error = lookup(host, port, endpoints);
      } catch (...) {
        ReportHandlerException();
        error = asio::error::host_not_found;
      }
      // The callback gets either endpoints or an error: partial results of a failure are dropped,
      // and a success without any becomes host_not_found.
      if (error) endpoints.clear();
      else if (endpoints.empty()) error = asio::error::host_not_found;
      job->PostFinish(std::move(endpoints), error);
    }).detach();
  });
  return handle;
}

}  // namespace engine
