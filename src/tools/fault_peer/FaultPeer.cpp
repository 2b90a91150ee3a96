/*
 * Runs a scripted TCP server on loopback that misbehaves on demand. Start opens the listener and
 * hands it to an accept thread, which gives each accepted connection its own thread running
 * RunScript over the same step list. Those threads share the records, the connection list and the
 * stop flag under mutex_, and changed_ wakes both pauses and WaitFinished. Stop shuts the sockets
 * down first to unblock the threads, then joins them, and only then closes the listener.
 */
#include "tools/fault_peer/FaultPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

// Held by unique_ptr in open_, so its address stays fixed while the vector grows and the running
// thread can keep a reference. fd goes back to -1 under mutex_ once closed, which tells Stop to
// leave it alone.
struct FaultPeer::Connection {
  int fd = -1;
  int number = 0;
  std::thread thread;
};

namespace {

// Sends all of [data, data + n); false when the connection failed.
bool SendAll(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a SIGPIPE
    // that would end the process. A send may take only part of the bytes, hence the loop.
    const ssize_t sent = ::send(fd, data, n, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data += sent;
    n -= static_cast<std::size_t>(sent);
  }
  return true;
}

}  // namespace

FaultPeer::FaultPeer(FaultScript script) : script_(std::move(script)) {}

FaultPeer::~FaultPeer() { Stop(); }

std::int64_t FaultPeer::NowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_).count();
}

bool FaultPeer::Start(std::string& error, int port) {
  // Record times count from here, so the clock is set before any thread can call NowMs.
  started_ = std::chrono::steady_clock::now();
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  int yes = 1;
  // Lets a fixed port be bound again while connections of an earlier run still linger in
  // TIME_WAIT.
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  if (script_.socketBuffer > 0) {
    // Set on the listener, so that accepted sockets start with them (and a window to match).
    setsockopt(listenFd_, SOL_SOCKET, SO_RCVBUF, &script_.socketBuffer, sizeof(int));
    setsockopt(listenFd_, SOL_SOCKET, SO_SNDBUF, &script_.socketBuffer, sizeof(int));
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    // The message is built before close, which could overwrite errno.
    error = "cannot bind 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
    ::close(listenFd_);
    listenFd_ = -1;
    return false;
  }
  socklen_t len = sizeof(addr);
  // With port 0 the system picks the port at bind, so the real number has to be read back for
  // port().
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // port_ is already set here, so a client can still be pointed at a port where nothing listens.
  // No accept thread starts, and Stop copes with that through joinable().
  if (script_.refuse) {
    ::close(listenFd_);
    listenFd_ = -1;
    return true;
  }
  if (::listen(listenFd_, 256) != 0) {
    error = std::string("listen: ") + std::strerror(errno);
    ::close(listenFd_);
    listenFd_ = -1;
    return false;
  }
  acceptThread_ = std::thread([this] { AcceptLoop(); });
  return true;
}

void FaultPeer::AcceptLoop() {
  while (!stopping_.load()) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // the listener was shut down
    }
    int yes = 1;
    // Without this, small pieces of a split send could be held back and merged before they leave.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
    std::lock_guard lock(mutex_);
    // Checked again under the lock that Stop takes to set the flag: either Stop finds this
    // connection in open_ and shuts it down, or the socket is closed here. Otherwise a connection
    // accepted during Stop could block its thread for good.
    if (stopping_.load()) {
      ::close(fd);
      return;
    }
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    c->number = ++connections_;
    Connection& ref = *c;
    c->thread = std::thread([this, &ref] { RunScript(ref); });
    open_.push_back(std::move(c));
  }
}

bool FaultPeer::Pause(int ms) {
  std::unique_lock lock(mutex_);
  // The predicate is tested under mutex_, where Stop sets the flag, so a stop just before the wait
  // is not missed.
  return !changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_.load(); });
}

void FaultPeer::Record(int connection, const char* data, std::size_t n) {
  std::lock_guard lock(mutex_);
  records_.push_back({connection, NowMs(), std::string(data, n)});
}

void FaultPeer::RunScript(Connection& c) {
  std::vector<char> buffer(64 * 1024);
  // SIZE_MAX means no limit; a cut step replaces it with the bytes that may still be sent.
  std::size_t sendBudget = SIZE_MAX;  // set by a cut step
  bool open = true;
  // Graceful end: our side shut down, then read (and record) until the client closes too, so
  // that unread bytes never turn the close into a reset.
  auto closeGracefully = [&] {
    ::shutdown(c.fd, SHUT_WR);
    for (;;) {
      const ssize_t n = ::recv(c.fd, buffer.data(), buffer.size(), 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      bytesReceived_ += static_cast<std::uint64_t>(n);
      Record(c.number, buffer.data(), static_cast<std::size_t>(n));
    }
    open = false;
  };
  for (const FaultStep& step : script_.steps) {
    if (!open || stopping_.load()) break;
    switch (step.kind) {
      case FaultStep::Kind::Delay:
        Pause(step.ms);
        break;
      case FaultStep::Kind::Send: {
        std::vector<std::size_t> cuts = step.splits;
        // The total size acts as the last cut: 10 bytes with splits 3 and 7 give cuts 3, 7, 10 and
        // pieces of 3, 4 and 3 bytes. Splits must rise and stay within the bytes, or the
        // subtraction below would wrap.
        cuts.push_back(step.bytes.size());
        std::size_t from = 0;
        for (std::size_t i = 0; i < cuts.size() && open; ++i) {
          if (i > 0 && step.ms > 0 && !Pause(step.ms)) break;
          // With a budget of 5 and those cuts, the first piece sends 3 and leaves 2, the second is
          // trimmed to 2, and the budget reaches 0, so the connection closes after 5 bytes.
          std::size_t n = std::min(cuts[i] - from, sendBudget);
          if (!SendAll(c.fd, step.bytes.data() + from, n)) open = false;
          sendBudget -= sendBudget == SIZE_MAX ? 0 : n;
          from += n;
          if (open && sendBudget == 0) closeGracefully();
        }
        break;
      }
      case FaultStep::Kind::Read: {
        std::size_t want = step.count;
        while (step.count == 0 || want > 0) {
          // Asking for no more than is wanted leaves later bytes in the socket for the next step.
          // A count of 100000 asks for at most 65536 first, then for what remains.
          const std::size_t ask = step.count == 0 ? buffer.size() : std::min(want, buffer.size());
          const ssize_t n = ::recv(c.fd, buffer.data(), ask, 0);
          if (n < 0 && errno == EINTR) continue;
          // End of stream ends this step but not the script, so later steps can still send to a
          // client that has only shut its sending side.
          if (n <= 0) break;
          bytesReceived_ += static_cast<std::uint64_t>(n);
          Record(c.number, buffer.data(), static_cast<std::size_t>(n));
          want -= std::min(want, static_cast<std::size_t>(n));
        }
        break;
      }
      case FaultStep::Kind::StopReading:
        // Nothing is received here, so the client's sends stall once the buffers fill. Pause
        // returns false only on stop, so steps after this one do not run.
        while (Pause(1000)) {
        }
        break;
      case FaultStep::Kind::Echo:
        for (;;) {
          const ssize_t n = ::recv(c.fd, buffer.data(), buffer.size(), 0);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) break;
          bytesReceived_ += static_cast<std::uint64_t>(n);
          if (!SendAll(c.fd, buffer.data(), static_cast<std::size_t>(n))) break;
        }
        break;
      case FaultStep::Kind::Cut:
        sendBudget = step.count;
        if (sendBudget == 0) closeGracefully();
        break;
      case FaultStep::Kind::Reset: {
        // Linger on with a zero timeout makes the close below discard unsent data and send a
        // reset. Clearing open skips the graceful close, which would send a normal end of stream
        // first.
        linger hard{1, 0};
        setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
        open = false;
        break;
      }
      case FaultStep::Kind::HalfClose:
        ::shutdown(c.fd, SHUT_WR);
        break;
      case FaultStep::Kind::Close:
        closeGracefully();
        break;
    }
  }
  if (open && !stopping_.load()) closeGracefully();
  {
    // Closing and clearing fd under the lock keeps Stop from shutting down a descriptor number
    // that has since been reused.
    std::lock_guard lock(mutex_);
    ::close(c.fd);
    c.fd = -1;
  }
  ++finished_;
  changed_.notify_all();
}

bool FaultPeer::WaitFinished(int n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return finished_.load() >= n; });
}

std::vector<FaultRecord> FaultPeer::received() const {
  std::lock_guard lock(mutex_);
  return records_;
}

// Echoed bytes are not recorded and so are missing here. A connection number without records gives
// an empty string.
std::string FaultPeer::ReceivedBytes(int connection) const {
  std::lock_guard lock(mutex_);
  std::string all;
  for (const FaultRecord& r : records_)
    if (r.connection == connection) all += r.bytes;
  return all;
}

void FaultPeer::Stop() {
  std::vector<std::unique_ptr<Connection>> connections;
  {
    std::lock_guard lock(mutex_);
    // A second call, such as the destructor's after an explicit Stop, returns here.
    if (stopping_.exchange(true)) return;
    if (listenFd_ >= 0) ::shutdown(listenFd_, SHUT_RDWR);
    // Wakes every blocked read and send; each thread closes its own socket.
    for (auto& c : open_)
      if (c->fd >= 0) ::shutdown(c->fd, SHUT_RDWR);
  }
  changed_.notify_all();
  // Once the accept thread has ended, no connection can be added to open_, so the swap below takes
  // them all.
  if (acceptThread_.joinable()) acceptThread_.join();
  {
    std::lock_guard lock(mutex_);
    connections.swap(open_);
  }
  // Joined without the lock, because each thread needs mutex_ to record and to close its socket.
  for (auto& c : connections)
    if (c->thread.joinable()) c->thread.join();
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
}
