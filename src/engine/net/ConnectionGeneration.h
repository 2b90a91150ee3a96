#pragma once

#include <atomic>
#include <cstdint>

namespace engine {

// The generation of one connection's current socket. Each new socket takes the next generation;
// its handlers capture it and return at once when it is no longer current, so the late
// completions of a closed or replaced socket do nothing. Any thread.
class ConnectionGeneration {
 public:
  // A new socket: earlier generations are stale from now on. Never 0.
  std::uint64_t Next() { return current_.fetch_add(1, std::memory_order_acq_rel) + 1; }
  // The socket was closed: every generation handed out so far is stale.
  void Invalidate() { current_.fetch_add(1, std::memory_order_acq_rel); }
  bool IsCurrent(std::uint64_t generation) const {
    return generation != 0 && current_.load(std::memory_order_acquire) == generation;
  }
  std::uint64_t current() const { return current_.load(std::memory_order_acquire); }

 private:
  std::atomic<std::uint64_t> current_{0};
};

}  // namespace engine
