/*
 * Turns the messages an object receives into a UI sound when they match the configured trigger.
 * The pointer, press and click handlers translate their event into a Trigger value and pass it to
 * PlayOn, which plays only on a match; the enable and disable handlers compare for themselves.
 * Play looks at neither the trigger nor the enabled state, so a direct call sounds whatever the
 * trigger is.
 */
#include "toolkit/UIPlaySound.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Reflect.h"
#include "toolkit/ToolkitPorts.h"
#include "toolkit/ToolkitTypes.h"
#include "toolkit/ToolkitUtil.h"

namespace toolkit {

// Read afresh for each sound: a volume of 0.5 with an effects volume of 0.8 gives 0.4.
float UIPlaySound::GetVolume() const { return volume * ToolkitPorts::SoundVolume().EffectsVolume(); }

void UIPlaySound::Play() { ToolkitUtil::PlaySound(audioClip.get(), GetVolume(), pitch); }

void UIPlaySound::PlayOn(Trigger t) {
  if (trigger == t && isActiveAndEnabled()) Play();
}

void UIPlaySound::OnClick() { PlayOn(Trigger::OnClick); }
void UIPlaySound::OnHover(bool isOver) { PlayOn(isOver ? Trigger::OnMouseOver : Trigger::OnMouseOut); }
void UIPlaySound::OnPress(bool isPressed) { PlayOn(isPressed ? Trigger::OnPress : Trigger::OnRelease); }
// A controller's selection counts as coming over or leaving the object.
void UIPlaySound::OnSelect(bool selected) { OnHover(selected); }
void UIPlaySound::OnEnable() {
  if (trigger == Trigger::OnEnable) Play();
}
// Compared here rather than through PlayOn, whose isActiveAndEnabled test could silence an object
// that is just going inactive.
void UIPlaySound::OnDisable() {
  if (trigger == Trigger::OnDisable) Play();
}

// The members templates, messages and scripts reach.
void ReflectUIPlaySound() {
  using engine::Reflect;
  using T = UIPlaySound::Trigger;
  Reflect<UIPlaySound>()
      .Field("audioClip", &UIPlaySound::audioClip)
      .Field("trigger", &UIPlaySound::trigger)
      .Field("volume", &UIPlaySound::volume)
      .Field("pitch", &UIPlaySound::pitch)
      .Method("GetVolume", &UIPlaySound::GetVolume)
      .Method("Play", &UIPlaySound::Play)
      .Method("OnClick", &UIPlaySound::OnClick)
      .Method("OnHover", &UIPlaySound::OnHover)
      .Method("OnPress", &UIPlaySound::OnPress)
      .Method("OnSelect", &UIPlaySound::OnSelect)
      .Enum<T>("Trigger", {{"OnClick", T::OnClick}, {"OnMouseOver", T::OnMouseOver}, {"OnMouseOut", T::OnMouseOut},
                           {"OnPress", T::OnPress}, {"OnRelease", T::OnRelease}, {"Custom", T::Custom},
                           {"OnEnable", T::OnEnable}, {"OnDisable", T::OnDisable}});
}

}  // namespace toolkit
