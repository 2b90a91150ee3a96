/*
 * Runs the core registration functions once per process and offers the same entry point as the
 * engine.core module, whose descriptor is built on first use.
 */
#include "engine/core/RegisterEngineTypes.h"

#include "engine/core/DateTimeType.h"
#include "engine/core/ScriptEventList.h"

namespace engine {

void RegisterEngineTypes() {
  static bool done = false;
  if (done) return;
  // Set before the calls, so a nested call returns at once.
  done = true;
  ReflectObject();
  ReflectGameObject();
  ReflectComponent();
  ReflectBehaviour();
  ReflectTransform();
  ReflectTime();
  ReflectApplication();
  ReflectInput();
  ReflectDebug();
  ReflectGizmos();
  RegisterDateTimeType();
  RegisterScriptEventList();
}

const Module& EngineCoreModule() {
  static const Module m{"engine.core", {}, &RegisterEngineTypes};
  return m;
}

}  // namespace engine
