#pragma once

#include "engine/core/Behaviour.h"

namespace engine {

// The point the game is heard from. Of several enabled listeners on active objects the one with
// the lowest instance id counts (a warning says so once). The master volume and the global pause
// are the statics `volume` and `pause`, kept by the engine's mixer.
class AudioListener : public Behaviour {
  MM_OBJECT(AudioListener, Behaviour)
 public:
  AudioListener() = default;

  void OnEnable() override;
  void OnDisable() override;

  static float volume();
  static void set_volume(float v);
  static bool pause();
  static void set_pause(bool p);
};

}  // namespace engine
