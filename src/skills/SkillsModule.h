#pragma once

#include "engine/core/Module.h"

// Skills and combat: the skill action table ("Config/SkillAction.txt") and the roles' skill
// presentation through it, the scripts' skill rows, the distance checkers, the skill ranges, the
// damage label pools and the buff flyers.
const engine::Module& SkillsModule();
