#include "control/MonsterController.h"
#include "control/PlayerController.h"
#include "engine/core/Reflect.h"

namespace {

// What the sample scripts read of a replay controller: the moves and blinks it applied and its
// largest replay lag.
template <typename C>
void ReflectCounts() {
  engine::Reflect<C>()
      .Prop("MovesApplied", [](C& c) { return c.counts.MovesApplied; }, nullptr, engine::LuaRead)
      .Prop("BlinksApplied", [](C& c) { return c.counts.BlinksApplied; }, nullptr, engine::LuaRead)
      .Prop("LargestLag", [](C& c) { return c.counts.LargestLag; }, nullptr, engine::LuaRead);
}

}  // namespace

void ReflectReplayControllers() {
  ReflectCounts<PlayerController>();
  ReflectCounts<MonsterController>();
}
