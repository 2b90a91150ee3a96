#pragma once

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class AudioListener;
class GameObject;
}  // namespace engine

// Moves the point the game is heard from off the main camera onto the main player: a listener on
// the object "PlayerAudioListener" under the player's object, turned like the camera horizontally.
// Owned by the main-player controller, which makes it once at the end of its set-up, turns it each
// frame, enables and disables it with itself and releases it when it goes. Without a main camera
// that has a listener nothing is made and every operation does nothing.
class PlayerAudioListener {
 public:
  explicit PlayerAudioListener(engine::GameObject& parent);
  PlayerAudioListener(const PlayerAudioListener&) = delete;
  PlayerAudioListener& operator=(const PlayerAudioListener&) = delete;

  // The object's world angles become the camera's with the pitch at 0.
  void UpdateDir();
  // True: the own listener is heard (when it exists); false: the camera's is.
  void Enable(bool bEnable);
  // Destroys the listener object at once.
  void Release();

  engine::Ref<engine::AudioListener> m_Listener;
  engine::Ref<engine::GameObject> m_Obj;
  engine::Vector3 m_vDir{0, 0, 0};
};
