#include "walkmap/WalkMapPending.h"

#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"

namespace {

struct Slots {
  engine::ServiceSlot<IAutoMoveState> autoMove;
};

Slots& Pending() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

IAutoMoveState& WalkMapPending::AutoMove() { return Pending().autoMove.get(); }

void WalkMapPending::SetAutoMove(IAutoMoveState* s) { Pending().autoMove.set(s); }
