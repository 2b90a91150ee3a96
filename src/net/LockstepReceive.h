#pragma once

#include <asio/steady_timer.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/net/NetService.h"
#include "engine/sys/Handover.h"
#include "net/MessageFrame.h"

// What happened on one socket, as its completions saw it: a frame cut from the stream, a header
// the cutter refused, the end of the stream, or a failed write.
struct SocketEvent {
  enum class Kind { Frame, BadHeader, ReadEnd, WriteFailed };
  Kind kind = Kind::Frame;
  std::int32_t id = 0;
  std::vector<std::uint8_t> body;
  FrameCutter::BadHeader bad;
  std::error_code error;  // ReadEnd, WriteFailed: why
};

// The receive side of one socket in a fixed-clock run. Nothing the server sends reaches the main
// thread as it arrives: the socket's completions hold each event here, and the engine's hand-over
// (engine::Handover) releases the events in lockstep, so the frame on which a message is queued,
// stamped and counted depends only on what the client sent, never on how fast the machine or the
// server was.
//
// The server answers what the client sends; each sent frame makes the frames that follow wait for
// the answer. A burst of sends shares one ticket. A server that closes each answer with the end
// frame (id kAnswerEndId, which is not handed over) says when the answer is whole: the ticket
// completes when the end of every answer awaited has arrived. Until a server has sent one end
// frame, the ticket completes once the answer has arrived and the socket then stayed quiet for
// `settle` of real time. Either way it completes once `answer` of real time has passed since the
// last send or byte (a server that does not answer holds no frame longer than that), and the end
// of the stream or a failed write completes it at once. What arrives while no answer is awaited
// is released by the main thread's next step (ReleaseUnasked), in order behind the answers.
class LockstepReceive : public std::enable_shared_from_this<LockstepReceive> {
 public:
  // The frame that closes one answer of a server that says so (the sample game on a fixed clock).
  static constexpr std::int32_t kAnswerEndId = 32767;
  struct Waits {
    std::chrono::milliseconds answer{500};
    std::chrono::milliseconds settle{10};
  };
  // Main thread, at the hand-over: the events in the order they happened.
  using Release = std::function<void(std::vector<SocketEvent>& events)>;

  // `handover` is used on the main thread only; the timer runs on the socket's strand.
  LockstepReceive(engine::Handover& handover, const engine::NetStrand& strand, Release release, Waits waits);

  // Main thread: a frame with protocol id `id` went out; the next frame waits for its answer.
  void ExpectAnswer(std::int32_t id);
  // The socket's completions: one more event. Any but a frame ends the socket's traffic and
  // completes the awaited answer at once.
  void Hold(SocketEvent event);
  // Main thread, once a frame: what arrived while no answer was awaited goes to the hand-over.
  void ReleaseUnasked();
  // Main thread: the socket is closed. Nothing held is released and no frame waits for it.
  void Abandon();

 private:
  using Clock = std::chrono::steady_clock;
  // On the strand: (re)starts the timer for the awaited answer's deadline.
  void Arm();
  void OnTimer();
  // With the lock held: the ticket and what it carries, taken out to be completed.
  struct Taken {
    engine::Handover::Ticket ticket;
    std::vector<SocketEvent> events;
  };
  Taken TakeLocked();
  void Complete(Taken taken) const;
  Clock::time_point DeadlineLocked() const;

  engine::Handover& handover_;
  engine::NetStrand strand_;
  Release release_;
  Waits waits_;
  asio::steady_timer timer_;  // the strand's

  std::mutex mutex_;  // guards the fields below
  std::optional<engine::Handover::Ticket> answer_;
  std::vector<SocketEvent> held_;
  Clock::time_point lastSend_{};
  Clock::time_point lastRead_{};
  bool answered_ = false;  // bytes arrived after the last send
  bool ended_ = false;     // nothing more comes on this socket
  bool closesAnswers_ = false;  // the server has sent an end frame: its answers say when they are whole
  int endsAwaited_ = 0;         // sends of the awaited answer whose end frame has not arrived
};
