#pragma once

#include <chrono>

namespace engine {

// Where the Player's real frame time comes from.
class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since the clock started.
  virtual double Now() = 0;
};

// Tests: time moves only when told.
class ManualClock : public Clock {
 public:
  double Now() override { return now_; }
  void Advance(double s) { now_ += s; }

 private:
  double now_ = 0;
};

// The client: the machine's monotonic clock.
class SteadyClock : public Clock {
 public:
  double Now() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace engine
