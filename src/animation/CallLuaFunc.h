#pragma once

#include <string>

#include "engine/core/Behaviour.h"

// The receiver of the clip events of objects that play the engine's own clips: an event names one
// of these operations and passes one string, so that a frame of a clip can call a script
// function, shake the main camera or play a sound. It keeps no state.
class CallLuaFunc : public engine::Behaviour {
  MM_OBJECT(CallLuaFunc, engine::Behaviour)
 public:
  // "name" calls the global script function name(); "name a,b" calls name("a", "b"). Pieces
  // after the second are ignored; an empty text names no function.
  void CallFunc(const std::string& str);
  // "n" shakes with preset n (1, 2, 3: 2, 4 or 6 swings of 0.1 s, power 0.1, random direction;
  // any other n does nothing); "count seconds power mode" shakes as given. A piece that is no
  // number ends the event and nothing shakes.
  void shake(const std::string& str);
  // The sound manager plays the sound of that name once.
  void sound(const std::string& str);
};

