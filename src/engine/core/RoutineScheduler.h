#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {

class Behaviour;
class Object;

// Runs the started routines at the frame points their waits name.
class RoutineScheduler {
 public:
  enum class Point { Frame, FixedStep, EndOfFrame };

  RoutineHandle Start(Behaviour* owner, Routine routine);
  void Stop(RoutineHandle h);
  void StopAll(const Behaviour* owner);
  void Step(Point point);
  // Routines alive for one owner (tests and leak checks).
  int CountFor(const Behaviour* owner) const;
  int Count() const { return static_cast<int>(live_.size()); }

  // For nested routines: the routine being resumed right now.
  uint64_t AdoptChild(std::coroutine_handle<> child, void* promise);
  ~RoutineScheduler();

 private:
  struct Entry {
    uint64_t id;
    Ref<Behaviour> owner;
    const Behaviour* ownerPtr;
    Routine::Handle handle;
    bool stopRequested = false;
  };
  bool Ready(const Entry& e, Point point) const;
  // Resumes one routine; returns false when it has ended.
  bool Resume(Entry& e);
  void Compact();

  std::vector<Entry> entries_;
  std::unordered_set<uint64_t> live_;
  uint64_t nextId_ = 1;
  Entry* running_ = nullptr;
  bool compacting_ = false;
};

// Invoke, InvokeRepeating and delayed Destroy, on game time.
class InvokeScheduler {
 public:
  void Invoke(Behaviour* b, std::string_view method, double delay, double rate);
  void Cancel(const Behaviour* b);
  void Cancel(const Behaviour* b, std::string_view method);
  bool IsInvoking(const Behaviour* b, std::string_view method) const;
  void DestroyLater(Object* obj, double delay);
  void Step();

 private:
  struct Call {
    Ref<Behaviour> owner;
    const Behaviour* ownerPtr;
    std::string method;
    double due;
    double rate;  // <= 0: once
    bool cancelled = false;
  };
  struct Kill {
    Ref<Object> obj;
    double due;
  };
  std::vector<Call> calls_;
  std::vector<Kill> kills_;
};

}  // namespace engine
