#pragma once

#include <functional>
#include <string_view>

#include "engine/time/Clock.h"

namespace engine {

class Engine;
class Object;

struct PlayerConfig {
  double maximumDeltaTime = 0.3333;
  double fixedDeltaTime = 0.02;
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
  void RunRealtime(Clock& clock, double maxSeconds = 0, long maxFrames = 0);

  void Pause(bool paused);
  void Focus(bool focused);
  void AdvanceRealtimeWhilePaused(double seconds);
  // False once the application has quit.
  bool IsRunning() const { return running_; }

  void SetTrace(std::function<void(std::string_view callback, Object* obj)> trace);

 private:
  void Quit();

  Engine& engine_;
  bool running_ = true;
};

}  // namespace engine
