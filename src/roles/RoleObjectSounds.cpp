// The scene role's sounds and idle behaviour: named sounds on the role or on what carries it, the
// description's begin, end and relax actions, relax voices at most every 7 s, and the timed action
// scale of the role and its mount.

#include "engine/sys/Random.h"
#include "engine/core/Time.h"
#include "roles/BaseObjectTab.h"
#include "roles/RoleObject.h"
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"
#include "walkmap/BattleMapSupport.h"

using MoveAudio = BaseObjectTab::MoveAudioTypeEnum;
using StandAudio = BaseObjectTab::StandAudioTypeEnum;

namespace {

// The skill timing the description's actions play at (`SkillActionEventTime.SkillUse`).
constexpr int32_t kSkillUse = 2;
constexpr float kRelaxVoiceInterval = 7;
constexpr float kFlyRelaxHeight = 5;

}  // namespace

// The mount is tested first, so it wins over a vehicle, and a vehicle counts only while the bus
// state is Sit. The choice is made afresh on each call, so use the reference at once and don't
// keep it across a mount change.
BaseObject& RoleObject::SoundTarget() {
  if (IsRideHorse && Horse) return *Horse;
  if (CurBusState == BusState::Sit && BusRole) return *BusRole;
  return *this;
}

void RoleObject::PlayRoleAudio(const std::string& name, bool loop) { SoundTarget().PlayAudio(name, loop); }

void RoleObject::StopRoleAudio(const std::string& name) { SoundTarget().StopAudio(name); }

void RoleObject::StopRoleAudio() { SoundTarget().StopAudio(); }

// The loop type is read from the same body that PlayRoleAudio then sounds, so a rider follows the
// mount's description and not his own.
void RoleObject::PlayStandLoopAudio() {
  const BaseObjectTab* tab = SoundTarget().RoleTab.get();
  if (tab && tab->StandAudioType == StandAudio::Loop) PlayRoleAudio("stand", true);
}

void RoleObject::PlayMoveLoopAudio() {
  const BaseObjectTab* tab = SoundTarget().RoleTab.get();
  if (tab && tab->MoveAudioType == MoveAudio::Loop) PlayRoleAudio("move", true);
}

// Water is checked before the description, so the main player's water step sounds even when tab is
// null.
void RoleObject::PlayMoveStepAudio(const BaseObjectTab* tab) {
  if (IsMainPlayer && MainPlayerController && RolesPorts::MainPlayer().IsRoleInWater(*MainPlayerController)) {
    PlayRoleAudio("move_water", false);
    return;
  }
  if (tab) PlayRoleAudio(tab->GetRandomMoveSound(), false);
}

void RoleObject::PlayRelaxSound(bool inUI) {
  const float now = engine::Time::time();
  if (now - lastRelaxTalkTime < kRelaxVoiceInterval) return;
  if (!RoleTab || !RoleTab->RelaxSoundNamePathString || RoleTab->RelaxSoundNamePathString->empty()) return;
  if (!RolesPorts::Settings().GetPlayerVoice()) return;
  // Stamped only after the checks above pass, so a call refused for missing voices or the player's
  // voice setting doesn't use up the interval.
  lastRelaxTalkTime = now;
  const std::vector<std::string>& voices = *RoleTab->RelaxSoundNamePathString;
  const int32_t n = static_cast<int32_t>(voices.size());
  int32_t index = engine::Random::Range(0, n);
  // Avoids the same voice twice running: with 3 voices and last index 2, drawing 2 again gives (2
  // + 1) % 3 = 0. A single voice wraps back to 0 and repeats.
  if (index == lastRelaxTalkIndex) index = (index + 1) % n;
  lastRelaxTalkIndex = index;
  if (inUI) RolesPorts::Sound().PlaySound(voices[index]);
  else PlayAudioOnShotLoad(voices[index]);
}

// True means the action has a table row and was handed to the player; zero or negative ids count
// as no action.
bool RoleObject::PlayDescriptionAction(int32_t action) {
  if (action <= 0 || !ActionPlayer || !RolesPorts::SkillActions().GetActionTab(action)) return false;
  ActionPlayer->PlayAction(action, kSkillUse);
  return true;
}

void RoleObject::PlayCreateAction() {
  if (IsLoading != LoadingType::Finish || !RoleTab) return;
  if (RoleTab->BeginAction <= 0 || !ShowBeginAction) return;
  // Cleared before playing, so the begin action is tried once even if PlayDescriptionAction
  // refuses it.
  ShowBeginAction = false;
  PlayDescriptionAction(RoleTab->BeginAction);
}

bool RoleObject::PlayDestroyAction() {
  return IsLoading == LoadingType::Finish && RoleTab && PlayDescriptionAction(RoleTab->EndAction);
}

bool RoleObject::PlayRelaxAction() {
  return IsLoading == LoadingType::Finish && RoleTab && PlayDescriptionAction(RoleTab->RelaxAction);
}

bool RoleObject::IsPlayingRelax() const {
  if (IsLoading != LoadingType::Finish || !RoleTab) return false;
  if (RoleTab->RelaxAction <= 0) return BaseObject::IsPlaying("relax");
  return ActionPlayer && ActionPlayer->IsPlayingAction(RoleTab->RelaxAction);
}

// An action's EndTime is preferred; without an action or its row, the length of the "relax" clip
// is used, and 0 until loading has finished.
float RoleObject::GetRelaxTime() const {
  if (IsLoading != LoadingType::Finish || !RoleTab) return 0;
  if (RoleTab->RelaxAction > 0) {
    if (auto row = RolesPorts::SkillActions().GetActionTab(RoleTab->RelaxAction)) return row->EndTime;
  }
  return BaseObject::GetAnimLength("relax");
}

bool RoleObject::IsShowRelax() const {
  if (!IsMainPlayer || !MainPlayerController) return true;
  return RolesPorts::MainPlayer().RelaxEnable(*MainPlayerController);
}

// Measured from the lowest ground at the role's position: at height 12 over ground 6 the gap of 6
// counts, while a gap of exactly 5 doesn't.
bool RoleObject::IsPlayerRelaxAnimation() const {
  const auto& map = BattleMapSupport::Instance();
  if (!map) return false;
  const engine::Vector3 at = transform()->position();
  return at.y - map->GetHeightLowest(at).y > kFlyRelaxHeight;
}

void RoleObject::SetActionScale(float scale, float time, bool begin) {
  if (Horse) Horse->SetActionScaleBase(scale, time, begin);
  SetActionScaleBase(scale, time, begin);
}

