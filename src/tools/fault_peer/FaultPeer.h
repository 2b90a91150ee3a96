#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/fault_peer/FaultScript.h"

// Bytes the peer read on one connection, and when (milliseconds since the peer started).
struct FaultRecord {
  int connection = 0;  // 1 for the first connection accepted
  std::int64_t atMs = 0;
  std::string bytes;
};

// A loopback TCP peer driven by a script: it accepts connections on 127.0.0.1 and runs the
// script's steps on each, one thread per connection, so that every fault a client must survive
// (split frames, cuts, resets, half-closes, a peer that stops reading, a refused connect) can be
// produced on demand. Plain blocking sockets, kept apart from the client code under test.
class FaultPeer {
 public:
  explicit FaultPeer(FaultScript script);
  ~FaultPeer();
  FaultPeer(const FaultPeer&) = delete;
  FaultPeer& operator=(const FaultPeer&) = delete;

  // Binds 127.0.0.1:port (0: a free port) and accepts in the background; with a refusing script
  // the port is bound and let go again, so nothing listens on it. False with `error` otherwise.
  bool Start(std::string& error, int port = 0);
  // Closes the listener and every connection, and joins their threads. Any thread but the peer's.
  void Stop();
  int port() const { return port_; }

  int connections() const { return connections_.load(); }
  // Connections whose script has run to its end.
  int finished() const { return finished_.load(); }
  // Waits up to `timeout` until `n` connections have finished their script.
  bool WaitFinished(int n, std::chrono::milliseconds timeout) const;
  // Everything the read steps recorded, in order.
  std::vector<FaultRecord> received() const;
  // The recorded bytes of one connection, joined.
  std::string ReceivedBytes(int connection) const;
  // Bytes read in all, echoed ones included.
  std::uint64_t bytesReceived() const { return bytesReceived_.load(); }

 private:
  struct Connection;
  void AcceptLoop();
  void RunScript(Connection& c);
  // Waits `ms` or until the peer stops; false when it stopped.
  bool Pause(int ms);
  void Record(int connection, const char* data, std::size_t n);
  std::int64_t NowMs() const;

  FaultScript script_;
  int listenFd_ = -1;
  int port_ = 0;
  std::chrono::steady_clock::time_point started_;
  std::thread acceptThread_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::atomic<int> finished_{0};
  std::atomic<std::uint64_t> bytesReceived_{0};

  mutable std::mutex mutex_;  // guards the fields below
  mutable std::condition_variable changed_;
  std::vector<std::unique_ptr<Connection>> open_;
  std::vector<FaultRecord> records_;
};
