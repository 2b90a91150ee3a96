#include "engine/core/Time.h"

#include "engine/core/Engine.h"

namespace engine {

namespace {
TimeState& T() { return Engine::Require().time; }
}  // namespace

float Time::time() { return static_cast<float>(T().inFixedTimeStep ? T().fixedTime : T().time); }
float Time::deltaTime() { return static_cast<float>(T().inFixedTimeStep ? T().fixedDeltaTime : T().deltaTime); }
float Time::unscaledTime() { return static_cast<float>(T().unscaledTime); }
float Time::unscaledDeltaTime() { return static_cast<float>(T().unscaledDeltaTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(T().realtimeSinceStartup); }
float Time::timeSinceLevelLoad() { return static_cast<float>(T().time - T().levelLoadTime); }
int Time::frameCount() { return static_cast<int>(T().frameCount); }
float Time::timeScale() { return static_cast<float>(T().timeScale); }
void Time::set_timeScale(float s) { T().timeScale = s < 0 ? 0 : s; }
float Time::fixedDeltaTime() { return static_cast<float>(T().fixedDeltaTime); }
void Time::set_fixedDeltaTime(float s) {
  if (s > 0.0001f) T().fixedDeltaTime = s;
}
float Time::fixedTime() { return static_cast<float>(T().fixedTime); }
float Time::maximumDeltaTime() { return static_cast<float>(T().maximumDeltaTime); }
void Time::set_maximumDeltaTime(float s) {
  if (s > 0) T().maximumDeltaTime = s;
}
bool Time::inFixedTimeStep() { return T().inFixedTimeStep; }
float Time::smoothDeltaTime() { return static_cast<float>(T().smoothDeltaTime); }
double Time::timeAsDouble() { return T().time; }
double Time::realtimeAsDouble() { return T().realtimeSinceStartup; }

}  // namespace engine
