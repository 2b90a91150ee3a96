#pragma once

#include <cstdint>

namespace engine {

// The clocks of one run. Times are kept in double so long runs keep their precision.
struct TimeState {
  double time = 0;                 // scaled game seconds
  double deltaTime = 0;            // scaled, at most maximumDeltaTime x timeScale
  double unscaledTime = 0;
  double unscaledDeltaTime = 0;
  double realtimeSinceStartup = 0;
  double levelLoadTime = 0;        // game time of the last scene load
  int64_t frameCount = 0;
  double timeScale = 1;
  double fixedDeltaTime = 0.02;
  double fixedTime = 0;
  double maximumDeltaTime = 0.3333;
  double fixedAccumulator = 0;
  int64_t fixedStepCount = 0;
  bool inFixedTimeStep = false;
  double smoothDeltaTime = 0;
};

// Static view of the running engine's clocks.
class Time {
 public:
  static float time();
  static float deltaTime();
  static float unscaledTime();
  static float unscaledDeltaTime();
  static float realtimeSinceStartup();
  static float timeSinceLevelLoad();
  static int frameCount();
  static float timeScale();
  static void set_timeScale(float s);
  static float fixedDeltaTime();
  static void set_fixedDeltaTime(float s);
  static float fixedTime();
  static float maximumDeltaTime();
  static void set_maximumDeltaTime(float s);
  static bool inFixedTimeStep();
  static float smoothDeltaTime();
  // Double-precision forms for timers that must not drift.
  static double timeAsDouble();
  static double realtimeAsDouble();
};

}  // namespace engine
