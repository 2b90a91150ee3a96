/*
 * Registers the empty logging calls under the script name GameDebug, so scripts can still call
 * them without effect.
 */
#include "core/GameDebug.h"

#include "core/CoreModule.h"
#include "engine/core/Reflect.h"

void ReflectGameDebug() {
  struct StaticOnly {};  // no instances: static members only
  engine::Reflect<StaticOnly>(engine::DeclareStaticClass("GameDebug"))
      .Static("log", &GameDebug::log)
      .Static("logWarning", &GameDebug::logWarning)
      .Static("logError", &GameDebug::logError);
}
