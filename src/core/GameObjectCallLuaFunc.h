#pragma once

#include "engine/core/Behaviour.h"

// Tells the scripts when its object is hidden: "OnGameObjectHide"(object name).
class GameObjectCallLuaFunc : public engine::Behaviour {
  MM_OBJECT(GameObjectCallLuaFunc, engine::Behaviour)
 public:
  GameObjectCallLuaFunc() = default;
  void OnDisable() override;
};
