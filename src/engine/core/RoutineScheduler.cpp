/*
 * Drives coroutines and timed calls from the engine's clock. Start runs a routine to its first
 * wait; each Step then resumes those whose stamped wait is met at that point, and nested routines
 * that suspend join the same list through AdoptChild. Entries are looked up by id or index,
 * because running code may add more and move the vector; finished ones keep a null handle until
 * Compact. The second scheduler works alike for delayed method calls and destruction: it marks
 * calls cancelled and removes them at the end of its Step.
 */
#include "engine/core/RoutineScheduler.h"

#include <algorithm>
#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/Invoke.h"

namespace engine {

namespace detail {

// Turns a relative delay into an absolute time: 0.5 seconds awaited at time 3.0 becomes 3.5.
// Without a running engine the wait stays unstamped.
void StampWait(RoutineWait& wait) {
  Engine* e = Engine::Current();
  if (!e) return;
  switch (wait.kind) {
    case RoutineWait::Kind::Seconds: wait.until += e->time.time; break;
    case RoutineWait::Kind::SecondsRealtime: wait.until += e->time.realtimeSinceStartup; break;
    default: break;
  }
  // Fixed waits compare against the fixed-step count, the others against the frame count, so the
  // two must not be mixed.
  wait.frame = wait.kind == RoutineWait::Kind::FixedUpdate ? e->time.fixedStepCount : e->time.frameCount;
}

uint64_t AdoptChild(std::coroutine_handle<> child, void* promise) {
  return Engine::Require().routines.AdoptChild(child, promise);
}

}  // namespace detail

RoutineScheduler::~RoutineScheduler() {
  for (Entry& e : entries_)
    if (e.handle) e.handle.destroy();
}

RoutineHandle RoutineScheduler::Start(Behaviour* owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  uint64_t id = nextId_++;
  // Listed before its first run, so that StopAll called from inside the routine already finds it.
  entries_.push_back({id, Ref<Behaviour>(owner), owner, h});
  live_.insert(id);
  // A routine runs at once until its first wait.
  std::size_t index = entries_.size() - 1;
  // Resume keeps a pointer to its entry while the routine runs. A local copy stays put even if the
  // routine starts others and the vector reallocates.
  Entry copy = entries_[index];
  if (!Resume(copy)) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
    // Resume has already destroyed the coroutine; only the stale handle in the list needs
    // clearing.
    if (it != entries_.end()) it->handle = {};
    live_.erase(id);
    Compact();
    return {};
  }
  auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
  // The routine asked to be stopped during its first run, and could not be destroyed until it had
  // suspended.
  if (it != entries_.end() && copy.stopRequested) {
    it->handle.destroy();
    it->handle = {};
    live_.erase(id);
  }
  Compact();
  return live_.count(id) ? RoutineHandle{id} : RoutineHandle{};
}

uint64_t RoutineScheduler::AdoptChild(std::coroutine_handle<> child, void* promise) {
  uint64_t id = nextId_++;
  // The promise address is enough to rebuild the typed handle.
  auto h = Routine::Handle::from_promise(*static_cast<Routine::promise_type*>(promise));
  (void)child;
  // The child takes the owner of the running routine, so StopAll and the owner checks in Step
  // cover it too. It has already run to its first wait and is not resumed here.
  Ref<Behaviour> owner = running_ ? running_->owner : Ref<Behaviour>();
  const Behaviour* ownerPtr = running_ ? running_->ownerPtr : nullptr;
  entries_.push_back({id, owner, ownerPtr, h});
  live_.insert(id);
  return id;
}

bool RoutineScheduler::Resume(Entry& e) {
  // Saved and restored because a routine may start another, which makes Resume nest.
  Entry* saved = running_;
  running_ = &e;
  e.handle.resume();
  running_ = saved;
  auto& promise = e.handle.promise();
  // Checked before done(), since a routine that threw is also done. The promise lives inside the
  // coroutine frame, so the error must be logged before the frame is destroyed.
  if (promise.error) {
    try {
      std::rethrow_exception(promise.error);
    } catch (const std::exception& ex) {
      LogMessage(LogType::Exception, ex.what(), "");
    } catch (...) {
      LogMessage(LogType::Exception, "unknown exception in a routine", "");
    }
    e.handle.destroy();
    e.handle = {};
    return false;
  }
  if (e.handle.done()) {
    e.handle.destroy();
    e.handle = {};
    return false;
  }
  return true;
}

bool RoutineScheduler::Ready(const Entry& e, Point point) const {
  const Engine& eng = *Engine::Current();
  const RoutineWait& w = e.handle.promise().wait;
  using K = RoutineWait::Kind;
  switch (point) {
    case Point::FixedStep: return w.kind == K::FixedUpdate && eng.time.fixedStepCount > w.frame;
    case Point::EndOfFrame: return w.kind == K::EndOfFrame;
    case Point::Frame: break;
  }
  if (w.kind == K::FixedUpdate || w.kind == K::EndOfFrame) return false;
  // At least one frame must pass: a wait made in frame 10 is first considered in frame 11, even
  // for zero seconds.
  if (eng.time.frameCount <= w.frame) return false;
  switch (w.kind) {
    case K::NextFrame: return true;
    case K::Seconds: return eng.time.time >= w.until;
    case K::SecondsRealtime: return eng.time.realtimeSinceStartup >= w.until;
    case K::Until: return !w.pred || w.pred();
    case K::While: return !w.pred || !w.pred();
    case K::Done: return !w.op || w.op->isDone();
    // An id leaves live_ when its routine ends or is stopped, so either one releases the parent.
    case K::Child: return live_.count(w.child) == 0;
    default: return false;
  }
}

void RoutineScheduler::Step(Point point) {
  // Routines started during the step wait for the next one.
  std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (!entries_[i].handle || entries_[i].stopRequested) continue;
    Behaviour* owner = entries_[i].owner.get();
    // An owner that is gone or inactive ends the routine for good, whatever it was waiting for;
    // activating the object again does not bring it back.
    if (!owner || !owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
      entries_[i].handle.destroy();
      entries_[i].handle = {};
      live_.erase(entries_[i].id);
      continue;
    }
    if (!Ready(entries_[i], point)) continue;
    // entries_ may grow while the routine runs; resume a copy and write it back by id.
    Entry copy = entries_[i];
    bool alive = Resume(copy);
    // Fetched again after Resume, as an earlier reference could dangle once the vector has grown.
    Entry& slot = entries_[i];
    if (!alive) {
      slot.handle = {};
      live_.erase(slot.id);
    } else if (copy.stopRequested || slot.stopRequested) {
      slot.handle.destroy();
      slot.handle = {};
      live_.erase(slot.id);
    }
  }
  Compact();
}

void RoutineScheduler::Stop(RoutineHandle h) {
  for (Entry& e : entries_) {
    if (e.id != h.id || !e.handle) continue;
    // A coroutine cannot be destroyed while it is executing. Both the running copy and the listed
    // entry are flagged, and Start or Step destroys it after it suspends.
    if (running_ && running_->id == e.id) {
      running_->stopRequested = true;
      e.stopRequested = true;
      return;
    }
    e.handle.destroy();
    e.handle = {};
    live_.erase(e.id);
  }
}

void RoutineScheduler::StopAll(const Behaviour* owner) {
  for (Entry& e : entries_) {
    // Compares addresses without using the object.
    if (e.ownerPtr != owner || !e.handle) continue;
    if (running_ && running_->id == e.id) {
      running_->stopRequested = true;
      e.stopRequested = true;
      continue;
    }
    e.handle.destroy();
    e.handle = {};
    live_.erase(e.id);
  }
}

int RoutineScheduler::CountFor(const Behaviour* owner) const {
  int n = 0;
  for (const Entry& e : entries_)
    if (e.ownerPtr == owner && e.handle && !e.stopRequested) ++n;
  return n;
}

void RoutineScheduler::Compact() {
  // Order is kept for the rest. Handles cleared by Stop or StopAll wait here until the next Start
  // or Step.
  if (running_) return;  // never move entries under a running routine
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.handle; }),
                 entries_.end());
}

// ---- Invoke and delayed Destroy ----

void InvokeScheduler::Invoke(Behaviour* b, std::string_view method, double delay, double rate) {
  if (!b) return;
  double now = Engine::Require().time.time;
  // A negative delay counts as zero. At time 10, delay 2 and rate 0.5 give calls due at 12, 12.5,
  // 13 and so on.
  calls_.push_back({Ref<Behaviour>(b), b, std::string(method), now + std::max(0.0, delay), rate});
}

void InvokeScheduler::Cancel(const Behaviour* b) {
  // Marks only, since erasing would shift the entries under a running Step.
  for (Call& c : calls_)
    if (c.ownerPtr == b) c.cancelled = true;
}

void InvokeScheduler::Cancel(const Behaviour* b, std::string_view method) {
  for (Call& c : calls_)
    if (c.ownerPtr == b && c.method == method) c.cancelled = true;
}

bool InvokeScheduler::IsInvoking(const Behaviour* b, std::string_view method) const {
  for (const Call& c : calls_)
    if (c.ownerPtr == b && !c.cancelled && c.method == method && c.owner.get()) return true;
  return false;
}

void InvokeScheduler::DestroyLater(Object* obj, double delay) {
  // The reference is resolved again when due, so an object that has gone by then is skipped.
  kills_.push_back({Ref<Object>(obj), Engine::Require().time.time + delay});
}

void InvokeScheduler::Step() {
  Engine& e = Engine::Require();
  double now = e.time.time;
  // Calls added by the invoked methods wait for the next Step.
  std::size_t n = calls_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (calls_[i].cancelled || calls_[i].due > now) continue;
    Behaviour* b = calls_[i].owner.get();
    if (!b) {
      calls_[i].cancelled = true;
      continue;
    }
    // Copied, because the method may schedule more calls and move this entry.
    std::string method = calls_[i].method;
    // Updated before the call, so a Cancel made inside the method still holds. Adding to due
    // rather than to now avoids drift; a late repeat catches up by one call per Step.
    if (calls_[i].rate > 0) calls_[i].due += calls_[i].rate;
    else calls_[i].cancelled = true;
    if (e.lifecycle.trace) e.lifecycle.trace("Invoke", b);
    if (!InvokeByName(*b, method)) {
      LogError("Trying to Invoke method: " + b->GetClassInfo().name() + "." + method + " couldn't be called.");
      calls_[i].cancelled = true;
    }
  }
  calls_.erase(std::remove_if(calls_.begin(), calls_.end(),
                              [](const Call& c) { return c.cancelled || !c.owner.get(); }),
               calls_.end());

  // Due objects are gathered first, so kills_ is not being walked while MarkDestroy runs.
  std::vector<Kill> due;
  for (auto it = kills_.begin(); it != kills_.end();) {
    if (it->due <= now) {
      due.push_back(*it);
      it = kills_.erase(it);
    } else {
      ++it;
    }
  }
  for (const Kill& k : due)
    if (Object* o = k.obj.get()) e.lifecycle.MarkDestroy(o);
}

}  // namespace engine
