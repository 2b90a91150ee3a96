#pragma once

#include <string>

#include "engine/core/Behaviour.h"

// Hands the events of the clips that play on its object to Lua: an event text
// "<function>|<argument>" calls the global function with (the object, the argument); without '|'
// the argument is the empty text.
class UIAnimation : public engine::Behaviour {
  MM_OBJECT(UIAnimation, engine::Behaviour)
 public:
  UIAnimation() = default;
  void OnAnimationCustom(const std::string& sMethod);
};

void ReflectUIAnimation();
