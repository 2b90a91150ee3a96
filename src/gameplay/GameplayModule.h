#pragma once

#include "engine/core/Module.h"

// The gameplay features: quest trigger areas, proximity rings, gather flags and dungeon gears,
// fishing cells and spots, timed world notices, the star-drawing chest and the picture jigsaw. It
// serves the scene manager's quest-area step, the walk map's fishing-cell reader, the head
// displays' gather flags, the configuration loader's fishing and star-drawing tables, the panel
// manager's notice component and the UI facade's star-drawing chest.
const engine::Module& GameplayModule();

void ReflectTaskAreaManager();
void ReflectProximityChecks();
void ReflectFishingData();
void ReflectFishingConfig();
void ReflectGameNotification();
void ReflectBoxStarEffectConfig();
void ReflectJigsawTools();
void ReflectTaskActions();
