#include "engine/core/Debug.h"

#include "engine/core/Reflect.h"
#include "engine/core/RegisterEngineTypes.h"

namespace engine {

void ReflectDebug() {
  struct Facade {};  // no instances: static members only
  Reflect<Facade>(DeclareStaticClass("Debug"))
      .Static("Log", [](Variant message) { Debug::Log(message.ToString()); })
      .Static("LogWarning", [](Variant message) { Debug::LogWarning(message.ToString()); })
      .Static("LogError", [](Variant message) { Debug::LogError(message.ToString()); });
  ReflectEnum<LogType>("LogType", {{"Error", LogType::Error}, {"Assert", LogType::Assert}, {"Warning", LogType::Warning},
                                   {"Log", LogType::Log}, {"Exception", LogType::Exception}});
}

}  // namespace engine

