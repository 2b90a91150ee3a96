// The scene role's footstep sounds: in time with the sounding body's move clip (the vehicle it
// sits in, its mount, or itself), each step plays the step sound and tells the footprint, fire-step
// and land-mount foot hooks; a standing body may sound its "stand" step once per cycle.

#include <cmath>

#include "roles/BaseObjectTab.h"
#include "roles/RoleObject.h"

using MoveAudio = BaseObjectTab::MoveAudioTypeEnum;
using StandAudio = BaseObjectTab::StandAudioTypeEnum;

namespace {

// The clip's place in its cycle, seconds.
float CycleTime(const BaseObject& body, const std::string& name, float length) {
  const float time = body.GetAnimTime(name);
  return length > 0 ? std::fmod(time, length) : time;
}

}  // namespace

void RoleObject::UpdateMoveStep() {
  // Only the steps someone hears or sees: the main player's, a hidden role's footprints.
  if (!IsMainPlayer && !IsHide) return;
  const BaseObject* body = this;
  if (SeatedOnBus() && BusRole->RoleTab) body = BusRole.get();
  else if (MountedOnHorse() && Horse->RoleTab) body = Horse.get();
  const BaseObjectTab* tab = body->RoleTab.get();
  if (!tab) return;

  if (IsMove || m_eHorseLandFly == ELandHorseFlyState::TypeSkyMove) {
    if (tab->MoveAudioType == MoveAudio::Loop) return;
    const std::string& clip = body->MoveAnimName;
    auto times = tab->MoveSoundTime.find(clip);
    if (clip.empty() || times == tab->MoveSoundTime.end() || !body->IsPlaying(clip)) return;
    const float t = CycleTime(*body, clip, body->MoveAnimLength);
    const float first = times->second.x, second = times->second.y;
    if (t > first && !LastFoot1) StepSound(true, tab);
    if (t > second && !LastFoot2 && tab->MoveAudioType == MoveAudio::Twice) StepSound(false, tab);
    LastFoot1 = t > first;
    LastFoot2 = t > second;
    return;
  }
  if (IsJump || IsDrop || tab->StandAudioType != StandAudio::Once) return;
  auto stand = tab->MoveSoundTime.find("normalstand");
  if (stand == tab->MoveSoundTime.end() || !body->IsPlaying("normalstand")) return;
  const bool flag = CycleTime(*body, "normalstand", body->GetAnimLength("normalstand")) > stand->second.x;
  if (flag && !LastStandStep) PlayRoleAudio("stand", false);
  LastStandStep = flag;
}

// `first` is the cycle's first step time, which the footprint effects take as the left foot.
void RoleObject::StepSound(bool first, const BaseObjectTab* tab) {
  PlayMoveStepAudio(tab);
  if (IsHide) OnFootStep(first);
  if (!MountedOnHorse()) OnFootFireStep(first);
  SetLandHorseEffectState(first);
}
