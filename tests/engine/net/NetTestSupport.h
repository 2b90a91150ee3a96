#pragma once

#include <asio/connect.hpp>
#include <asio/read.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>
#include <string>
#include <system_error>

#include "engine/log/CapturedLog.h"
#include "engine/net/NetService.h"
#include "tools/fault_peer/FaultPeer.h"

namespace nettest {

// Every wait of these tests is bounded.
constexpr std::chrono::seconds kTimeout{20};

inline asio::ip::tcp::endpoint Loopback(int port) {
  return {asio::ip::make_address("127.0.0.1"), static_cast<std::uint16_t>(port)};
}

using CapturedLog = logtest::CapturedLog;

// A peer running `scriptText`; fails the test when the script or the start fails.
inline std::unique_ptr<FaultPeer> StartPeer(const std::string& scriptText) {
  ParsedFaultScript parsed = ParseFaultScript(scriptText);
  if (!parsed.script) ADD_FAILURE() << parsed.error;
  auto peer = std::make_unique<FaultPeer>(parsed.script.value_or(FaultScript{}));
  std::string error;
  if (!peer->Start(error)) ADD_FAILURE() << error;
  return peer;
}

// What one connection's read loop saw: every byte in order, then the error that ended it.
struct ReadOutcome {
  std::string bytes;
  std::error_code connectError;
  std::error_code end;
  int reads = 0;
};

// The client read loop of the tests: connect, then read 4096 bytes at a time until an error
// (end-of-file included), all on one socket's strand.
class ReadLoop : public std::enable_shared_from_this<ReadLoop> {
 public:
  // `afterConnect` runs on the strand once connected, before the first read.
  static std::shared_ptr<ReadLoop> Start(engine::NetService& net, int port,
                                         std::function<void(ReadLoop&)> afterConnect = {}) {
    auto loop = std::shared_ptr<ReadLoop>(new ReadLoop(net));
    loop->afterConnect = std::move(afterConnect);
    loop->socket->async_connect(Loopback(port), [loop](std::error_code ec) {
      if (ec) {
        loop->outcome.connectError = ec;
        loop->done.set_value();
        return;
      }
      if (loop->afterConnect) loop->afterConnect(*loop);
      loop->ReadNext();
    });
    return loop;
  }
  // Waits for the end; false when it did not come in time.
  bool Wait() { return done.get_future().wait_for(kTimeout) == std::future_status::ready; }

  engine::NetStrand strand;
  std::shared_ptr<asio::ip::tcp::socket> socket;
  ReadOutcome outcome;
  std::function<void(ReadLoop&)> afterConnect;

 private:
  explicit ReadLoop(engine::NetService& net) : strand(net.MakeStrand()), socket(net.OpenSocket(strand)) {}
  void ReadNext() {
    socket->async_read_some(asio::buffer(buffer), [self = shared_from_this()](std::error_code ec, std::size_t n) {
      ++self->outcome.reads;
      self->outcome.bytes.append(self->buffer, n);
      if (ec) {
        self->outcome.end = ec;
        self->done.set_value();
        return;
      }
      self->ReadNext();
    });
  }
  char buffer[4096];
  std::promise<void> done;
};

}  // namespace nettest
