#pragma once

#include "engine/core/Module.h"

// Skills and combat: the skill action table ("Config/SkillAction.txt") and the roles' skill
// presentation through it.
const engine::Module& SkillsModule();
