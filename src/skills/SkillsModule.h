#pragma once

#include "engine/core/Module.h"

// Skills and combat: the skill action table ("Config/SkillAction.txt") and the roles' skill
// presentation through it, the scripts' skill rows, the distance checkers, the skill ranges, the
// damage label pools, the buff flyers and the client hit tests of server-announced area skills.
const engine::Module& SkillsModule();
