/*
 * Tracks outside work in a mutex-guarded map whose rising ids record the order of beginning. Begin
 * adds an entry, its ticket marks it done or erases it, and Deliver moves finished callbacks out
 * and runs them. In lockstep, AwaitBegun must succeed first, because it raises the barrier that
 * limits Deliver. Tickets hold the state weakly, so they do nothing once the Handover is gone.
 */
#include "engine/sys/Handover.h"

#include <chrono>
#include <exception>
#include <utility>

#include "engine/log/Log.h"

namespace engine {

// ---- Ticket

Handover::Ticket::Ticket(Ticket&& other) noexcept
    : shared_(std::move(other.shared_)), id_(std::exchange(other.id_, 0)) {}

Handover::Ticket& Handover::Ticket::operator=(Ticket&& other) noexcept {
  if (this != &other) {
    // The ticket's old work must be released first; left unfinished in the map, it would hold up
    // AwaitBegun until the limit.
    Abandon();
    shared_ = std::move(other.shared_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

Handover::Ticket::~Ticket() { Abandon(); }

void Handover::Ticket::Complete(std::function<void()> onMainThread) const {
  auto shared = shared_.lock();
  if (!shared) return;
  {
    std::lock_guard lock(shared->mutex);
    auto it = shared->entries.find(id_);
    if (it == shared->entries.end() || it->second.done) return;
    it->second.done = true;
    it->second.onMainThread = std::move(onMainThread);
  }
  shared->changed.notify_all();
}

void Handover::Ticket::Drop() const {
  auto shared = shared_.lock();
  if (!shared) return;
  {
    std::lock_guard lock(shared->mutex);
    // Unlike Abandon, this also discards a completed result that Deliver has not yet taken.
    shared->entries.erase(id_);
  }
  shared->changed.notify_all();
}

void Handover::Ticket::Abandon() const {
  auto shared = shared_.lock();
  if (!shared) return;
  {
    std::lock_guard lock(shared->mutex);
    auto it = shared->entries.find(id_);
    // A completed ticket's result is still handed over.
    if (it == shared->entries.end() || it->second.done) return;
    shared->entries.erase(it);
  }
  shared->changed.notify_all();
}

// ---- Handover

Handover::Handover() : shared_(std::make_shared<Shared>()) {}

Handover::Ticket Handover::Begin(std::string what) {
  // Declared before the lock so that, if the insertion throws, the mutex is released before the
  // ticket's destructor takes it again.
  Ticket t;
  std::lock_guard lock(shared_->mutex);
  t.shared_ = shared_;
  t.id_ = shared_->nextId++;
  shared_->entries.emplace(t.id_, Entry{std::move(what), false, {}});
  return t;
}

void Handover::SetLockstep(bool on, double waitLimitSeconds) {
  lockstep_ = on;
  waitLimit_ = waitLimitSeconds > 0 ? waitLimitSeconds : 5;
  barrier_ = 0;
}

std::vector<std::string> Handover::AwaitBegun() {
  std::unique_lock lock(shared_->mutex);
  // With ids 1 to 3 begun, the barrier is 4, so work begun during the wait gets id 4 or above and
  // is left for a later frame.
  const std::uint64_t barrier = shared_->nextId;
  auto allDone = [&] {
    for (const auto& [id, entry] : shared_->entries) {
      if (id >= barrier) break;
      if (!entry.done) return false;
    }
    return true;
  };
  const auto limit = std::chrono::duration<double>(waitLimit_);
  if (shared_->changed.wait_for(lock, limit, allDone)) {
    barrier_ = barrier;
    return {};
  }
  // On a timeout the barrier stays where it was, so Deliver will not release the newer work.
  std::vector<std::string> running;
  for (const auto& [id, entry] : shared_->entries)
    if (id < barrier && !entry.done) running.push_back(entry.what);
  return running;
}

std::size_t Handover::Deliver() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(shared_->mutex);
    for (auto it = shared_->entries.begin(); it != shared_->entries.end();) {
      // Ids ascend, so everything from here on is also past the barrier.
      if (lockstep_ && it->first >= barrier_) break;
      if (!it->second.done) {
        ++it;
        continue;
      }
      batch.push_back(std::move(it->second.onMainThread));
      it = shared_->entries.erase(it);
    }
  }
  // Callbacks run without the lock, since one may call Begin, which takes the same non-recursive
  // mutex.
  for (auto& fn : batch) {
    if (!fn) continue;
    // Catching per callback lets the rest of the batch run; their entries are already erased and
    // could not be retried.
    try {
      fn();
    } catch (const std::exception& e) {
      LogMessage(LogType::Exception, e.what());
    } catch (...) {
      LogMessage(LogType::Exception, "unknown exception in a completion of outside work");
    }
  }
  return batch.size();
}

std::vector<std::string> Handover::Outstanding() const {
  std::lock_guard lock(shared_->mutex);
  std::vector<std::string> names;
  names.reserve(shared_->entries.size());
  for (const auto& [id, entry] : shared_->entries) names.push_back(entry.what);
  return names;
}

}  // namespace engine
