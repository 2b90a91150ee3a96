#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Clock.h"

namespace engine {

class Engine;
class Object;

struct PlayerConfig {
  double maximumDeltaTime = 0.3333;
  double fixedDeltaTime = 0.02;
};

// Why a run of frames ended, and what it was still waiting for.
struct RunEnd {
  enum class Why {
    Quit,        // the application quit
    FrameBound,  // the frame bound was reached
    TimeBound,   // the time bound was reached
    Stalled,     // lockstep: outside work did not complete within the wait limit
  };
  Why why = Why::Quit;
  long frames = 0;
  // Seconds of the machine's clock the run took (the speed figure only).
  double machineSeconds = 0;
  // Outside work begun and not handed over when the run ended, in the order it began; for a
  // stalled run, the work that did not complete.
  std::vector<std::string> waitingFor;
};

// Steps an engine's frames in the engine's order: one at a time in tests (with the frame time
// given), in real time for the client.
class Player {
 public:
  explicit Player(Engine& engine, PlayerConfig config = {});
  ~Player();

  // One frame that took `realDt` seconds of real time.
  void Step(double realDt);
  void RunFrames(int frames, double dt);
  // Steps until `done` holds (checked after each frame) or maxFrames have run; returns `done`.
  bool StepUntil(const std::function<bool()>& done, int maxFrames, double dt = 1.0 / 30);
  // Steps on `clock`, paced to Application.targetFrameRate (30 when unset), until quit, or
  // until maxSeconds of real time or maxFrames frames (0 = no bound) have passed.
  RunEnd RunRealtime(Clock& clock, double maxSeconds = 0, long maxFrames = 0);
  // A fixed-clock run: frames of `frameTime` stepped as fast as the machine allows, in lockstep
  // with outside work (see Handover), until quit, a stall, or maxSeconds of the run's time or
  // maxFrames frames (0 = no bound). The engine should be made with a virtual clock.
  RunEnd RunFixedClock(double frameTime, double maxSeconds = 0, long maxFrames = 0);

  void Pause(bool paused);
  void Focus(bool focused);
  void AdvanceRealtimeWhilePaused(double seconds);
  // False once the application has quit.
  bool IsRunning() const { return running_; }
  // Lockstep: the outside work a frame waited for in vain; the run stopped on it.
  const std::vector<std::string>& stalledOn() const { return stalledOn_; }

  void SetTrace(std::function<void(std::string_view callback, Object* obj)> trace);

 private:
  void Quit();
  // Lockstep: false when outside work did not complete in time (the run then stops).
  bool AwaitOutsideWork();
  RunEnd Ended(RunEnd::Why why, long frames, double machineSeconds) const;

  Engine& engine_;
  bool running_ = true;
  std::vector<std::string> stalledOn_;
};

}  // namespace engine
