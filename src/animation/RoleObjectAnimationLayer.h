#pragma once

#include <cstdint>

// Layers of a role's clips on its skeletal player; higher layers win. Several names share a value.
enum class RoleObjectAnimationLayer : int32_t {
  Stand = 1, Run = 1, Relax = 1, ChangeState = 2, Wounded = 2, Anim = 3, Dead = 4
};
