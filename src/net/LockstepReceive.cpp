/*
 * Collects socket events under a mutex and gives them to the hand-over in batches, each tied to a
 * ticket. ExpectAnswer opens the ticket, Hold fills the batch, and an end frame, the end of
 * traffic or the timer closes it. Tickets are taken out under the lock but completed after it is
 * released.
 */
#include "net/LockstepReceive.h"

#include <asio/post.hpp>

#include <algorithm>
#include <utility>

LockstepReceive::LockstepReceive(engine::Handover& handover, const engine::NetStrand& strand, Release release,
                                 Waits waits)
    : handover_(handover), strand_(strand), release_(std::move(release)), waits_(waits), timer_(strand) {}

void LockstepReceive::ExpectAnswer(std::int32_t id) {
  {
    std::lock_guard lock(mutex_);
    if (ended_) return;  // nothing more comes: no frame waits
    lastSend_ = Clock::now();
    answered_ = false;
    // Three sends before any answer share one ticket but raise this count to 3, so three end
    // frames are needed.
    ++endsAwaited_;
    if (!answer_) answer_ = handover_.Begin("game server answer to message id " + std::to_string(id));
  }
  asio::post(strand_, [self = shared_from_this()] { self->Arm(); });
}

void LockstepReceive::Hold(SocketEvent event) {
  const bool end = event.kind != SocketEvent::Kind::Frame;
  Taken taken;
  bool awaited = false;
  {
    std::lock_guard lock(mutex_);
    if (ended_) return;
    lastRead_ = Clock::now();
    awaited = answer_.has_value();
    if (!end && event.id == kAnswerEndId) {
      // The end of one answer: not handed over; the last one awaited completes the ticket.
      closesAnswers_ = true;
      if (awaited && endsAwaited_ > 0 && --endsAwaited_ == 0) taken = TakeLocked();
    } else {
      // Stored before the ticket is taken, so an ending event travels in the same batch, behind
      // the frames that preceded it.
      held_.push_back(std::move(event));
      if (awaited) answered_ = true;
      if (end) {
        ended_ = true;
        if (awaited) taken = TakeLocked();
      }
    }
  }
  // Noted before the move below empties `taken`.
  const bool completed = static_cast<bool>(taken.ticket);
  if (completed) Complete(std::move(taken));
  if (end) timer_.cancel();
  else if (awaited && !completed) Arm();
}

void LockstepReceive::ReleaseUnasked() {
  std::vector<SocketEvent> events;
  {
    std::lock_guard lock(mutex_);
    // While an answer is awaited, held events stay put and leave with its ticket.
    if (answer_ || held_.empty()) return;
    events.swap(held_);
  }
  // Begun behind every answer still to be handed over, so nothing overtakes them.
  Complete({handover_.Begin("game server message"), std::move(events)});
}

void LockstepReceive::Abandon() {
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
    held_.clear();
    if (answer_) answer_->Drop();
    answer_.reset();
  }
  asio::post(strand_, [self = shared_from_this()] { self->timer_.cancel(); });
}

LockstepReceive::Clock::time_point LockstepReceive::DeadlineLocked() const {
  // With the default waits, a send at 100 ms and a read at 300 ms give 800 here; without end
  // frames the answer settles at 310.
  if (closesAnswers_) return std::max(lastSend_, lastRead_) + waits_.answer;
  return answered_ ? lastRead_ + waits_.settle : lastSend_ + waits_.answer;
}

void LockstepReceive::Arm() {
  Clock::time_point deadline;
  {
    std::lock_guard lock(mutex_);
    if (!answer_) return;
    deadline = DeadlineLocked();
  }
  // A new expiry aborts the wait before it.
  timer_.expires_at(deadline);
  timer_.async_wait([self = shared_from_this()](std::error_code error) {
    if (!error) self->OnTimer();
  });
}

void LockstepReceive::OnTimer() {
  Taken taken;
  {
    std::lock_guard lock(mutex_);
    if (!answer_) return;
    // Checked again because an expired wait may already have been queued when the deadline moved.
    if (Clock::now() >= DeadlineLocked()) taken = TakeLocked();
  }
  if (taken.ticket) Complete(std::move(taken));
  else Arm();  // a send or a read since the timer was set moved the deadline on
}

// The caller must have checked that answer_ is set.
LockstepReceive::Taken LockstepReceive::TakeLocked() {
  Taken taken{std::move(*answer_), {}};
  answer_.reset();
  endsAwaited_ = 0;
  taken.events.swap(held_);
  return taken;
}

void LockstepReceive::Complete(Taken taken) const {
  // The callback owns copies of what it needs, so it does not depend on this object still
  // existing.
  taken.ticket.Complete([release = release_, events = std::move(taken.events)]() mutable {
    if (!events.empty()) release(events);
  });
}
