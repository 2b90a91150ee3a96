/*
 * Looks up the current engine's slot on each call, so a scene installed in one engine isn't seen
 * by another.
 */
#include "net/NetPorts.h"

#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"

namespace {

struct Slots {
  engine::ServiceSlot<ISceneState> scene;
};

Slots& Ports() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

ISceneState& NetPorts::Scene() { return Ports().scene.get(); }
void NetPorts::SetScene(ISceneState* s) { Ports().scene.set(s); }
