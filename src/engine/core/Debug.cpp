/*
 * Passes debug lines and rays to the engine's DebugLines service, and exposes them to reflection
 * together with logging. Rays are turned into lines, and each drawing call ends in the DrawLine
 * overload that takes a colour, the one place that touches the engine.
 */
#include "engine/core/Debug.h"

#include "engine/core/DebugLines.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "engine/core/RegisterEngineTypes.h"

namespace engine {

// Only the colour is chosen here; duration and depth test come from the defaults in the
// declaration.
void Debug::DrawLine(const Vector3& start, const Vector3& end) { DrawLine(start, end, Color::white()); }

void Debug::DrawLine(const Vector3& start, const Vector3& end, const Color& color, float duration, bool depthTest) {
  Engine& e = Engine::Require();
  e.services.Get<DebugLines>().Add(e.time, start, end, color, duration, depthTest);
}

void Debug::DrawRay(const Vector3& start, const Vector3& dir) { DrawRay(start, dir, Color::white()); }

void Debug::DrawRay(const Vector3& start, const Vector3& dir, const Color& color, float duration, bool depthTest) {
  // dir is an offset whose length counts, not a unit direction: from (1, 0, 0) with dir (0, 0, 5)
  // the line ends at (1, 0, 5).
  DrawLine(start, start + dir, color, duration, depthTest);
}

void ReflectDebug() {
  struct Facade {};  // no instances: static members only
  Reflect<Facade>(DeclareStaticClass("Debug"))
      .Static("Log", [](Variant message) { Debug::Log(message.ToString()); })
      .Static("LogWarning", [](Variant message) { Debug::LogWarning(message.ToString()); })
      .Static("LogError", [](Variant message) { Debug::LogError(message.ToString()); })
      .Static("DrawLine",
              [](Vector3 start, Vector3 end, Color color, float duration, bool depthTest) {
                // Three defaults for five parameters leave start and end required. They are
                // separate from the C++ defaults, so a change to one set does not reach the other.
                Debug::DrawLine(start, end, color, duration, depthTest);
              },
              {Variant(Color::white()), Variant(0.0f), Variant(true)})
      .Static("DrawRay",
              [](Vector3 start, Vector3 dir, Color color, float duration, bool depthTest) {
                Debug::DrawRay(start, dir, color, duration, depthTest);
              },
              {Variant(Color::white()), Variant(0.0f), Variant(true)});
  // C++ keeps no enumerator names at run time, so a new LogType value needs its own pair here to
  // be visible by name.
  ReflectEnum<LogType>("LogType", {{"Error", LogType::Error}, {"Assert", LogType::Assert}, {"Warning", LogType::Warning},
                                   {"Log", LogType::Log}, {"Exception", LogType::Exception}});
}

}  // namespace engine

