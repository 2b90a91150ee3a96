#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioClip;
}

namespace toolkit {

// Plays one clip as a UI sound on one trigger of its object: a click, the pointer coming over or
// leaving it, a press or its release, the object's enable or disable, or only when Play is called.
// The clip's volume is the component's own volume times the game's effects volume (GetVolume),
// and the UI sound scales it again by the toolkit's and the game's UI volumes.
class UIPlaySound : public engine::Behaviour {
  MM_OBJECT(UIPlaySound, engine::Behaviour)
 public:
  enum class Trigger { OnClick = 0, OnMouseOver = 1, OnMouseOut = 2, OnPress = 3, OnRelease = 4, Custom = 5,
                       OnEnable = 6, OnDisable = 7 };

  UIPlaySound() = default;

  engine::Ref<engine::AudioClip> audioClip;
  Trigger trigger = Trigger::OnClick;
  float volume = 1;
  float pitch = 1;

  // The volume the clip plays at before the UI volumes: volume × the game's effects volume.
  float GetVolume() const;
  void Play();

  // The messages of the event camera.
  void OnClick();
  void OnHover(bool isOver);
  void OnPress(bool isPressed);
  void OnSelect(bool selected);
  void OnEnable() override;
  void OnDisable() override;

 private:
  void PlayOn(Trigger t);
};

}  // namespace toolkit
