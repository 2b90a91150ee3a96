#include "walkmap/WalkMapPending.h"

#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"

namespace {

struct Slots {
  engine::ServiceSlot<IFishingDataReader> fishing;
  engine::ServiceSlot<IAutoMoveState> autoMove;
};

Slots& Pending() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

IFishingDataReader& WalkMapPending::FishingData() { return Pending().fishing.get(); }
IAutoMoveState& WalkMapPending::AutoMove() { return Pending().autoMove.get(); }

void WalkMapPending::SetFishingData(IFishingDataReader* s) { Pending().fishing.set(s); }
void WalkMapPending::SetAutoMove(IAutoMoveState* s) { Pending().autoMove.set(s); }
