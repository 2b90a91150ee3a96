#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <system_error>
#include <vector>

#include "engine/net/NetService.h"

namespace engine {

// Whole writes on one socket, in the order they were queued: a write starts only once the one
// before it has written every byte, so two never interleave on the wire. The queue works on the
// socket's strand; Queue may be called from any thread.
class WriteQueue : public std::enable_shared_from_this<WriteQueue> {
 public:
  // Runs on the strand: the error (none when every byte was written) and the bytes written.
  using Done = std::function<void(std::error_code, std::size_t)>;

  static std::shared_ptr<WriteQueue> Create(std::shared_ptr<asio::ip::tcp::socket> socket, NetStrand strand);

  // After a failed write the queue is broken: the writes behind it and every later one are
  // called back with that error and not written.
  void Queue(std::vector<std::uint8_t> bytes, Done done = {});

 private:
  struct Item {
    std::vector<std::uint8_t> bytes;
    Done done;
  };
  WriteQueue(std::shared_ptr<asio::ip::tcp::socket> socket, NetStrand strand)
      : socket_(std::move(socket)), strand_(std::move(strand)) {}
  void StartFront();
  void Finish(std::error_code error, std::size_t written);

  std::shared_ptr<asio::ip::tcp::socket> socket_;
  NetStrand strand_;
  // Only touched on the strand.
  std::deque<Item> items_;
  std::error_code broken_;
};

}  // namespace engine
