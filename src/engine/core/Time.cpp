/*
 * Answers questions about the current run's clocks from the one TimeState the engine holds, and
 * offers the same readings to scripts as static properties. Nothing is stored here and no clock is
 * advanced here. Three settings can be written, each through a setter that clamps or ignores
 * values out of range. Most readings are narrowed from double to float as the last step.
 */
#include "engine/core/Time.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "engine/core/RegisterEngineTypes.h"

namespace engine {

namespace {
// A reference into the live engine's state, so what the setters write through it counts from the
// next read.
TimeState& T() { return Engine::Require().time; }
}  // namespace

// Inside a fixed step this and deltaTime switch to the fixed clock, so deltaTime reads 0.02 there
// with the default settings.
float Time::time() { return static_cast<float>(T().inFixedTimeStep ? T().fixedTime : T().time); }
float Time::deltaTime() { return static_cast<float>(T().inFixedTimeStep ? T().fixedDeltaTime : T().deltaTime); }
float Time::unscaledTime() { return static_cast<float>(T().unscaledTime); }
float Time::unscaledDeltaTime() { return static_cast<float>(T().unscaledDeltaTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(T().realtimeSinceStartup); }
// Subtracted in double before narrowing; subtracting two large floats would lose small differences
// late in a long run.
float Time::timeSinceLevelLoad() { return static_cast<float>(T().time - T().levelLoadTime); }
int Time::frameCount() { return static_cast<int>(T().frameCount); }
float Time::timeScale() { return static_cast<float>(T().timeScale); }
void Time::set_timeScale(float s) { T().timeScale = s < 0 ? 0 : s; }
float Time::fixedDeltaTime() { return static_cast<float>(T().fixedDeltaTime); }
void Time::set_fixedDeltaTime(float s) {
  // A step of 0.0001 or less, or NaN, leaves the previous one in force.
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

void ReflectTime() {
  struct Facade {};  // no instances: static members only
  Reflect<Facade>(DeclareStaticClass("Time"))
      .StaticProp("time", &Time::time)
      .StaticProp("deltaTime", &Time::deltaTime)
      .StaticProp("unscaledTime", &Time::unscaledTime)
      .StaticProp("unscaledDeltaTime", &Time::unscaledDeltaTime)
      .StaticProp("realtimeSinceStartup", &Time::realtimeSinceStartup)
      .StaticProp("timeSinceLevelLoad", &Time::timeSinceLevelLoad)
      .StaticProp("frameCount", &Time::frameCount)
      .StaticProp("timeScale", &Time::timeScale, &Time::set_timeScale)
      .StaticProp("fixedDeltaTime", &Time::fixedDeltaTime, &Time::set_fixedDeltaTime)
      .StaticProp("fixedTime", &Time::fixedTime)
      .StaticProp("maximumDeltaTime", &Time::maximumDeltaTime, &Time::set_maximumDeltaTime)
      .StaticProp("smoothDeltaTime", &Time::smoothDeltaTime);
}

}  // namespace engine
