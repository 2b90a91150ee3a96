#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// The hand-over of outside work (web requests, downloads, worker jobs, socket reads) to the main
// thread. Work joins with one call, `Begin`, on the main thread; whoever finishes it, on any
// thread, completes its ticket with what the main thread must run. The frame loop hands the
// completions over in its asynchronous step, in the order the work began.
//
// In lockstep (fixed-clock runs) the frame loop first waits, before a frame steps, until all work
// begun so far has completed, up to a limit of real time, and then hands over exactly that work:
// the frame on which a result arrives depends only on the run's inputs, never on how fast the
// machine or the peer was. Otherwise completions are handed over as they arrive.
class Handover {
  struct Entry {
    std::string what;
    bool done = false;
    std::function<void()> onMainThread;
  };
  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::uint64_t, Entry> entries;  // by the order the work began
    std::uint64_t nextId = 1;
  };

 public:
  // One piece of outside work. Movable; a ticket dropped without completing abandons its work.
  class Ticket {
   public:
    Ticket() = default;
    Ticket(Ticket&& other) noexcept;
    Ticket& operator=(Ticket&& other) noexcept;
    ~Ticket();

    // Any thread, once: `onMainThread` runs on the main thread at the hand-over (an empty
    // function only ends the work). Calls after the first, or after Drop, are ignored.
    void Complete(std::function<void()> onMainThread) const;
    // Any thread: the work is abandoned; nothing of it is handed over and no frame waits for it.
    void Drop() const;
    explicit operator bool() const { return id_ != 0; }

   private:
    friend class Handover;
    void Abandon() const;
    std::weak_ptr<Shared> shared_;
    std::uint64_t id_ = 0;
  };

  Handover();

  // Main thread: outside work begins. `what` names it where a run waits for it or stops on it
  // ("web request GET http://host/path").
  Ticket Begin(std::string what);

  // Lockstep on or off, and the real time a frame may wait for outside work.
  void SetLockstep(bool on, double waitLimitSeconds = 5);
  bool lockstep() const { return lockstep_; }
  double waitLimitSeconds() const { return waitLimit_; }

  // Lockstep, before a frame steps: waits until everything begun so far has completed or been
  // dropped, at most the wait limit. Returns what is still running (empty: the frame may step).
  std::vector<std::string> AwaitBegun();
  // The frame's asynchronous step: runs the completions in the order their work began. In
  // lockstep only the work the frame waited for; otherwise all that has completed. Work begun by
  // a completion waits for a later hand-over. Returns the number run.
  std::size_t Deliver();
  // Work begun and not handed over yet, in the order it began.
  std::vector<std::string> Outstanding() const;

 private:
  std::shared_ptr<Shared> shared_;
  bool lockstep_ = false;
  double waitLimit_ = 5;
  std::uint64_t barrier_ = 0;  // lockstep: work below this id was waited for
};

}  // namespace engine
