#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

// Anything a routine can wait for until it reports done (asynchronous operations).
class IDoneQuery {
 public:
  virtual ~IDoneQuery() = default;
  virtual bool isDone() const = 0;
};

struct RoutineWait {
  enum class Kind : uint8_t { NextFrame, Seconds, SecondsRealtime, EndOfFrame, FixedUpdate, Until, While, Done, Child };
  Kind kind = Kind::NextFrame;
  double until = 0;               // Seconds (game time) and SecondsRealtime
  int64_t frame = 0;              // frame or fixed-step count at suspension
  std::function<bool()> pred;     // Until and While
  const IDoneQuery* op = nullptr; // Done
  uint64_t child = 0;             // Child: routine id
};

class Routine;

namespace detail {
// Fills the parts of a wait that depend on the running engine (clock values, frame counts).
void StampWait(RoutineWait& wait);
// Adopts a nested routine that suspended; returns its id.
uint64_t AdoptChild(std::coroutine_handle<> child, void* promise);
}  // namespace detail

// A resumable per-frame routine, written as a C++20 coroutine:
//   Routine Blink() { for (;;) { Toggle(); co_await WaitForSeconds{0.5f}; } }
class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() {
    if (h_) h_.destroy();
  }
  Handle Release() { return std::exchange(h_, {}); }
  bool valid() const { return static_cast<bool>(h_); }

  // Awaiting a nested routine runs it at once and resumes the caller when it has finished.
  struct NestedAwaiter {
    Handle child;
    bool await_ready() {
      if (!child) return true;
      child.resume();
      if (child.done()) {
        auto err = child.promise().error;
        child.destroy();
        child = {};
        if (err) std::rethrow_exception(err);
        return true;
      }
      return false;
    }
    void await_suspend(Handle parent) {
      parent.promise().wait = {};
      parent.promise().wait.kind = RoutineWait::Kind::Child;
      parent.promise().wait.child = detail::AdoptChild(child, &child.promise());
      child = {};
    }
    void await_resume() {}
  };
  NestedAwaiter operator co_await() && { return NestedAwaiter{Release()}; }

 private:
  explicit Routine(Handle h) : h_(h) {}
  Handle h_;
};

namespace detail {
struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() const { return false; }
  void await_suspend(Routine::Handle h) {
    StampWait(wait);
    h.promise().wait = std::move(wait);
  }
  void await_resume() {}
};
inline WaitAwaiter MakeWait(RoutineWait::Kind k) {
  WaitAwaiter a;
  a.wait.kind = k;
  return a;
}
}  // namespace detail

struct NextFrame {
  auto operator co_await() const { return detail::MakeWait(RoutineWait::Kind::NextFrame); }
};
struct WaitForEndOfFrame {
  auto operator co_await() const { return detail::MakeWait(RoutineWait::Kind::EndOfFrame); }
};
struct WaitForFixedUpdate {
  auto operator co_await() const { return detail::MakeWait(RoutineWait::Kind::FixedUpdate); }
};
// Game time.
struct WaitForSeconds {
  float seconds;
  auto operator co_await() const {
    auto a = detail::MakeWait(RoutineWait::Kind::Seconds);
    a.wait.until = seconds;  // relative; stamped to an absolute time on suspension
    return a;
  }
};
struct WaitForSecondsRealtime {
  float seconds;
  auto operator co_await() const {
    auto a = detail::MakeWait(RoutineWait::Kind::SecondsRealtime);
    a.wait.until = seconds;
    return a;
  }
};
struct WaitUntil {
  std::function<bool()> pred;
  auto operator co_await() const {
    auto a = detail::MakeWait(RoutineWait::Kind::Until);
    a.wait.pred = pred;
    return a;
  }
};
struct WaitWhile {
  std::function<bool()> pred;
  auto operator co_await() const {
    auto a = detail::MakeWait(RoutineWait::Kind::While);
    a.wait.pred = pred;
    return a;
  }
};
struct Await {
  const IDoneQuery& op;
  auto operator co_await() const {
    auto a = detail::MakeWait(RoutineWait::Kind::Done);
    a.wait.op = &op;
    return a;
  }
};

// Names a started routine so it can be stopped.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

}  // namespace engine
