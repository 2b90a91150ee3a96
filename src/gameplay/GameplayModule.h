#pragma once

#include "engine/core/Module.h"

// The gameplay features: quest trigger areas, proximity rings, gather flags and dungeon gears,
// fishing cells and spots, timed world notices. It serves the scene manager's quest-area step,
// the walk map's fishing-cell reader, the head displays' gather flags, the configuration
// loader's fishing table and the panel manager's notice component.
const engine::Module& GameplayModule();

void ReflectTaskAreaManager();
void ReflectProximityChecks();
void ReflectFishingData();
void ReflectFishingConfig();
void ReflectGameNotification();
