/*
 * Runs a role's animation as a state machine over the rows of a loaded table. Events reach Raise,
 * which asks the current state for its successor; LateUpdate notices a finished clip and asks
 * OnUpdateEnd instead. Starting a state requests its clips and plays them from load callbacks, so
 * states must be owned by a shared_ptr and the callbacks look up controller and role again.
 * AnimTime carries the upper clip's position from state to state, which lets that clip go on while
 * the row beneath it changes. The controller's Cur fields describe the requested clip and must be
 * set before the event is raised.
 */
#include "animation/AnimationController.h"

#include <cmath>

#include "animation/AnimationModule.h"
#include "core/LogManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/sys/Random.h"
#include "ui/UIManager.h"

using engine::Vector3;
using engine::WrapMode;
using State = AnimationController::State;

namespace {

constexpr float kCrossFade = 0.2f;
constexpr float kCrossOverDelay = 0.2f;
constexpr float kDelayedAudio = 0.1f;
// Upper-clip time in seconds that separates a clip started from its beginning from one carried
// over from the previous state.
constexpr float kCarriedTime = 0.01f;
// Smallest change of move speed or role scale that makes a Move row recompute its clip speed.
constexpr float kSpeedStep = 0.001f;
// A Jump speed makes the role's "jump" clip last this long.
constexpr float kJumpSeconds = 0.46666667f;
// Start-of-state redirections deeper than this loop in the table.
constexpr int32_t kMostRedirects = 16;
constexpr float kRadToDeg = 57.29578f;
// Stands for "not scheduled" in the relax timers: no clock value exceeds it, so the comparisons
// with the current time stay false.
constexpr float kMaxFloat = std::numeric_limits<float>::max();

// Whether a missing table was reported in this run.
engine::PerEngine<bool> missingTableReported;

float Now() { return engine::Time::time(); }
int32_t Layer(RoleObjectAnimationLayer l) { return static_cast<int32_t>(l); }
const std::string& Name(AnimationNameEnum e) { return AnimationControllerBase::AnimationNames[static_cast<std::size_t>(e)]; }

// Drawn afresh at each call, so the pauses between relax clips vary from 4 to 7 seconds.
float RelaxDelay() { return engine::Random::Range(4.0f, 7.0f); }
float PhraseDelay() { return engine::Random::Range(25.0f, 35.0f); }

// The heading of a ground-plane direction in degrees: 0 along +z, 90 along -x.
float Heading(const Vector3& v) { return std::atan2(-v.x, v.z) * kRadToDeg; }

}  // namespace

// --- State base ------------------------------------------------------------------------------

AnimatedRole* AnimationController::AnimationStateBase::Role() const {
  // The controller is held through a Ref and may be gone by the time a load callback runs, hence
  // the null check before its role is asked for.
  AnimationController* ac = anim.get();
  return ac ? ac->Role() : nullptr;
}

void AnimationController::AnimationStateBase::Start(AnimationController& ac) {
  anim = &ac;
  StartTime = Now();
}

bool AnimationController::AnimationStateBase::Update() {
  // LoadEndTime holds the largest float until the clip has loaded, so this cannot fire earlier.
  // With a start at 10 s and a load taking 0.5 s, OnCrossFadeOver runs once, on the first update
  // after 10.7 s.
  if (!isCrossOver && Now() > StartTime + LoadEndTime + kCrossOverDelay) {
    isCrossOver = true;
    OnCrossFadeOver();
  }
  return false;
}

// Sorts the angle between the target's direction and the movement into 0 (towards it), 1 or 2
// (sideways) or 3 (away), and uses that number as an offset from the BattleMove clip name. The
// four names starting at BattleMove must therefore stay in this order. With the target along +z
// and movement along +x the headings are 0 and -90, so a is 90 and dir is 2.
void AnimationController::AnimationStateBase::UpdateBattleMoveLock(bool playanim) {
  AnimationController* ac = anim.get();
  AnimatedRole* role = Role();
  if (!ac || !role) return;
  AnimatedRole* target = ac->LockTarget();
  if (ac->IsMoveLock() && target) {
    Vector3 d = target->RoleComponent().transform()->position() - role->RoleComponent().transform()->position();
    d.y = 0;
    const float lengthSq = d.sqrMagnitude();
    d = d.normalized();
    const Vector3 moveDir = role->MoveDirection();
    // Both headings lie within -180 to 180, so their difference needs at most one turn of
    // correction: 170 - (-170) = 340 becomes -20.
    float a = Heading(d) - Heading(moveDir);
    if (a > 180) a -= 360;
    else if (a < -180) a += 360;
    int32_t dir = 0;
    // The comparisons are strict, so exactly 45 or 135 degrees counts as direction 0, which leaves
    // the target rotation alone.
    if (std::abs(a) > 45 && std::abs(a) < 135) {
      dir = a < 0 ? 1 : 2;
      // Skipped when the role stands practically on the target, where the direction between them
      // is too short to give a usable rotation.
      if (lengthSq > 0.0001f) role->set_TargetRotation(engine::Quaternion::LookRotation(d));
    } else if (std::abs(a) > 135) {
      // When backing away the role faces opposite to its movement, not exactly at the target, so
      // the backward clip lines up with the path.
      dir = 3;
      role->set_TargetRotation(engine::Quaternion::LookRotation(-moveDir));
    }
    // The clip is started on a change of direction only; restarting it at each update would hold
    // it at its first frames. The initial -1 matches no direction, so the first locked update
    // plays one.
    if (dir != lastMoveDir && playanim)
      role->PlayAnim(AnimationNames[static_cast<std::size_t>(AnimationNameEnum::BattleMove) + static_cast<std::size_t>(dir)],
                     1, Layer(RoleObjectAnimationLayer::Stand), WrapMode::Loop, true, kCrossFade);
    lastMoveDir = dir;
    lastIsLock = true;
    return;
  }
  // First update after the lock ends: forgetting the direction makes the next lock play its clip
  // again, and the plain battle move replaces the strafe clip.
  if (lastIsLock) {
    lastMoveDir = -1;
    if (playanim)
      role->PlayAnim(Name(AnimationNameEnum::BattleMove), 1, Layer(RoleObjectAnimationLayer::Stand), WrapMode::Loop, true,
                     kCrossFade);
  }
  lastIsLock = false;
}

namespace {

// Accepts a null role because the callers pass Role() on unchecked. The flag `parts` goes to
// StopAnim as it is.
void StopAll(AnimatedRole* role, std::initializer_list<const char*> names, bool parts) {
  if (!role) return;
  for (const char* name : names) role->StopAnim(name, parts);
}

}  // namespace

void AnimationController::AnimationStateBase::StopMoveAnim() {
  StopAll(Role(), {"normalrun", "run", "stealthwalk", "left", "right", "back"}, false);
}
void AnimationController::AnimationStateBase::StopStandAnim() { StopAll(Role(), {"normalstand", "stand"}, false); }
void AnimationController::AnimationStateBase::StopJumpAnim() {
  StopAll(Role(), {"jump", "drop", "battlejump", "battledrop"}, false);
}
void AnimationController::AnimationStateBase::StopChangeBattleAnim() { StopAll(Role(), {"changebattle"}, true); }
void AnimationController::AnimationStateBase::StopChangeNormalAnim() { StopAll(Role(), {"changenormal"}, true); }

// --- A table row's state ---------------------------------------------------------------------

AnimationController::AnimationState::AnimationState(AnimationController& ac, std::shared_ptr<const AnimationStateTab> tab,
                                                    float time)
    : Tab(std::move(tab)), AnimTime(time), startAnimTime(time) {
  // Set here as well as in Start, so a state can reach its controller and role before it is
  // started.
  anim = &ac;
}

State AnimationController::AnimationState::GetNextState(int32_t id, int32_t cleartime) {
  AnimationController* ac = anim.get();
  const auto& table = AnimationStateConfig::Instance.value();
  if (!ac || !table) return nullptr;
  std::shared_ptr<AnimationStateTab> next = table->GetNextTab(Tab->Id, id);
  if (!next) return nullptr;
  // A carried time lets an upper clip go on across rows: at 1.5 s, a move to another row with the
  // same AnimUp starts the new state at 1.5 s, while a different AnimUp starts it at 0. The reset
  // also clears this state's own AnimTime, and comes after the row lookup so that a failed lookup
  // leaves it alone.
  if (cleartime != 2 && (id == Tab->Id || cleartime == 1 || next->AnimUp != Tab->AnimUp)) AnimTime = 0;
  return std::make_shared<AnimationState>(*ac, std::move(next), AnimTime);
}

// A row that plays the requested clip ignores these events while CurMovePlay is set. Otherwise the
// mix column wins if the row has one and the request allows mixing; a column below 1 means the
// event changes nothing.
State AnimationController::AnimationState::MoveLike(int32_t mixColumn, int32_t column) {
  AnimationController* ac = anim.get();
  if (!ac || (Tab->AnimUp == "anim" && ac->CurMovePlay)) return nullptr;
  const int32_t next = mixColumn >= 1 && ac->CurMix ? mixColumn : column;
  return next < 1 ? nullptr : GetNextState(next, 0);
}

State AnimationController::AnimationState::Column(int32_t column) {
  return column < 1 ? nullptr : GetNextState(column, 0);
}

State AnimationController::AnimationState::Unmixed(int32_t column) {
  AnimationController* ac = anim.get();
  if (!ac || column < 1) return nullptr;
  // Cleared before the lookup, so the states that follow take their plain columns in MoveLike and
  // PlayAnim until mixing is requested again. A row without the column returns earlier and keeps
  // the flag.
  ac->CurMix = false;
  return GetNextState(column, 0);
}

State AnimationController::AnimationState::PlayAnim() {
  AnimationController* ac = anim.get();
  if (!ac) return nullptr;
  // The `cleartime` of 1 passed below makes a repeated request for the same clip start it from the
  // beginning instead of continuing it.
  const int32_t next = Tab->AnimMix >= 1 && ac->CurMix ? Tab->AnimMix : Tab->Anim;
  return next < 1 ? nullptr : GetNextState(next, 1);
}

State AnimationController::AnimationState::OnUpdateEnd() {
  AnimationController* ac = anim.get();
  AnimatedRole* role = Role();
  if (!ac || !role) return nullptr;
  int32_t next = 0;
  // Battle takes precedence: for a role in battle EndChangeNormal is not consulted, even when
  // UpdateEndBattle is empty and the row falls back to UpdateEnd.
  if (role->IsInBattleRole()) next = Tab->UpdateEndBattle;
  else if (ac->CurChangeNormal) next = Tab->EndChangeNormal;
  if (next < 1) {
    // Reached when no special successor applies. A finished "changenormal" clip uses up the
    // request here, so later rows no longer follow their EndChangeNormal column.
    if (Tab->AnimUp == "changenormal") ac->CurChangeNormal = false;
    next = Tab->UpdateEnd >= 1 ? Tab->UpdateEnd : 1;
  }
  if (State s = GetNextState(next, 0)) return s;
  // A row that is not in the table: the stand row follows, as for a row that names none.
  return next == 1 ? nullptr : GetNextState(1, 0);
}

// Start, Update and OnEnd ask this instead of reading AnimType, so the clips that are watched and
// stopped match those that were started.
AnimationType AnimationController::AnimationState::PlayedType() const {
  const AnimatedRole* role = Role();
  if (Tab->AnimType != AnimationType::Move && role && role->DescriptionNoMix()) return AnimationType::Anim;
  return Tab->AnimType;
}

float AnimationController::AnimationState::GetSpeed(AnimationSpeedType type) const {
  const AnimationController* ac = anim.get();
  const AnimatedRole* role = Role();
  switch (type) {
    case AnimationSpeedType::Anim: return ac ? ac->CurSpeed : 1;
    // A clip of 0.7 s gives 0.7 / 0.46666667 = 1.5, so it plays half as fast again and fits the
    // fixed jump time.
    case AnimationSpeedType::Jump: return role ? role->GetAnimLength(Name(AnimationNameEnum::Jump)) / kJumpSeconds : 1;
    case AnimationSpeedType::Move: {
      if (!role || !role->HasDescription()) return 1;
      // The reference is the move speed at which the clip plays at speed 1. Fast mode is tested
      // first and so outranks walking.
      const float reference = role->IsFastSpeedModeRole() ? role->DescriptionMoveAnimSpeedRun()
                              : role->UsesWalkClips()    ? role->DescriptionMoveAnimWalk()
                                                         : role->DescriptionMoveAnimSpeed();
      const float scale = role->RoleScale();
      // A description without a reference speed, or a role scaled to nothing, plays at speed 1.
      if (!(reference > 0) || !(scale > 0)) return 1;
      // A larger role covers more ground per step, so its clip slows down: speed 6 with reference
      // 5 and scale 1.2 gives 6 / 5 / 1.2 = 1.
      return role->MoveSpeed() / reference / scale;
    }
    default: return 1;
  }
}

WrapMode AnimationController::AnimationState::GetWrapMode(AnimationWrapMode mode) const {
  const AnimationController* ac = anim.get();
  switch (mode) {
    case AnimationWrapMode::Loop: return WrapMode::Loop;
    case AnimationWrapMode::Cur:
      if (!ac) return WrapMode::Once;
      // Looping outranks stopping at the end when both are set.
      return ac->CurLoop ? WrapMode::Loop : ac->CurStopEnd ? WrapMode::ClampForever : WrapMode::Once;
    case AnimationWrapMode::Clamp: return WrapMode::ClampForever;
    default: return WrapMode::Once;
  }
}

void AnimationController::AnimationState::ResetMoveAnimSpeed() {
  // The clip that plays: the row's own, or the walk, ride or default clip chosen for it.
  if (Tab->SpeedTypeBody != AnimationSpeedType::Move) return;
  if (AnimatedRole* role = Role()) role->SetAnimSpeed(bodyName_, GetSpeed(AnimationSpeedType::Move));
}

void AnimationController::AnimationState::ReInitRelaxTalkTime() { relaxTalkStartTime = Now() + PhraseDelay(); }

// The order matters: the ride clip replaces the walk choice, and the row's default is tested last,
// against whichever clip was chosen. Mix rows pass false for `ride` and keep the row's body clip
// while riding.
std::string AnimationController::AnimationState::ChooseBody(bool ride) const {
  const AnimatedRole* role = Role();
  const AnimationController* ac = anim.get();
  std::string body = Tab->AnimBody;
  if (!role || !ac) return body;
  if (role->UsesWalkClips() && body == Name(AnimationNameEnum::NormalMove)) body = Name(AnimationNameEnum::Walk);
  if (ride && ac->isRideHorse && !ac->CurRideAnimName.empty()) body = ac->CurRideAnimName;
  if (!Tab->DefaultAnimBody.empty() && !role->HasAnim(body)) body = Tab->DefaultAnimBody;
  return body;
}

// Called from the load callbacks. Until then Update cannot tell a clip still loading from one that
// has ended, and the cross-fade timer stands still.
void AnimationController::AnimationState::ClipLoaded() {
  loadedAnim = true;
  LoadEndTime = Now() - StartTime;
}

void AnimationController::AnimationState::Start(AnimationController& ac) {
  AnimationStateBase::Start(ac);
  AnimatedRole* role = Role();
  if (!role || role->IsDeadRole()) return;
  // Being hidden outranks being in battle when the row redirects for both.
  const int32_t redirect = Tab->StartHide >= 1 && role->IsHiddenRole()      ? Tab->StartHide
                           : Tab->StartBattle >= 1 && role->IsInBattleRole() ? Tab->StartBattle
                                                                            : 0;
  if (redirect >= 1) {
    if (ac.redirectDepth_ >= kMostRedirects) {
      LogManager::LogError("AnimationState: the start rows from row " + std::to_string(Tab->Id) +
                           " lead round in a circle; row " + std::to_string(Tab->Id) + " plays as it is");
    } else if (State next = GetNextState(redirect, 0)) {
      ++ac.redirectDepth_;
      // ChangeState ends this state and starts the other from inside this Start, so chained
      // redirects nest and the depth counts them. This object outlives the replacement because
      // whoever called Start holds its own shared_ptr.
      ac.ChangeState(std::move(next));
      --ac.redirectDepth_;
      return;
    }
  }
  // "anim" stands for the clip last requested from the controller. The name is copied, so a later
  // request cannot change which clip this state watches and stops.
  AnimUpName = Tab->AnimUp == "anim" ? ac.CurAnimName : Tab->AnimUp;
  // Baselines for Update, which compares against them to decide when to adjust the clip speed or
  // restart with another body clip.
  lastRun = role->IsFastSpeedModeRole();
  lastWalk = role->UsesWalkClips();
  lastMoveSpeed = role->MoveSpeed();
  lastScale = role->RoleScale();

  switch (PlayedType()) {
    case AnimationType::Move: StartMove(*role); break;
    case AnimationType::Anim: StartAnim(*role); break;
    case AnimationType::Mix: StartMix(*role); break;
    case AnimationType::None: break;
  }
  if (Tab->Relax) {
    const float now = Now();
    relaxStartTime = now + RelaxDelay();
    relaxTalkStartTime = now + PhraseDelay();
  }
  // The carried time picks the sound: 0 plays StartAudio, 0.8 s plays EnterAudio because the clip
  // is being continued. Exactly the threshold plays neither.
  if (!Tab->StartAudio.empty() && AnimTime < kCarriedTime) role->PlayRoleAudio(Tab->StartAudio, false);
  if (!Tab->EnterAudio.empty() && AnimTime > kCarriedTime) role->PlayRoleAudio(Tab->EnterAudio, false);
  role->ExRolePlayAnim(Tab->AnimBody);
}

void AnimationController::AnimationState::StartMove(AnimatedRole& role) {
  bodyName_ = ChooseBody(true);
  const float speed = GetSpeed(Tab->SpeedTypeBody);
  const WrapMode wrap = GetWrapMode(Tab->WrapModeBody);
  // The callback owns a reference, so the state survives until the clip arrives even if it has
  // been replaced. This works only for objects owned by a shared_ptr, which is how MakeState and
  // GetNextState create them.
  auto self = std::static_pointer_cast<AnimationState>(shared_from_this());
  role.LoadAnim(bodyName_, Layer(RoleObjectAnimationLayer::Stand), [self, speed, wrap] {
    AnimationController* ac = self->anim.get();
    AnimatedRole* r = self->Role();
    if (!ac || !r) return;
    self->ClipLoaded();
    // The clip counts as loaded although it is not played, so a non-looping row whose clip is not
    // running can finish in Update instead of waiting.
    if (self->Tab->MoveCut && r->IsMovingRole()) return;
    r->PlayAnimWithoutLoad(self->bodyName_, speed, Layer(RoleObjectAnimationLayer::Stand), wrap,
                           !ac->LoadFinishFirstAnim, kCrossFade);
    // The first clip after loading is played with the cross-fade flag off; clearing the mark here
    // lets later ones blend.
    ac->LoadFinishFirstAnim = false;
  });
}

void AnimationController::AnimationState::StartAnim(AnimatedRole& role) {
  bodyName_ = Tab->AnimBody;
  // The body clip loops at speed 1 beneath the upper clip, whatever speed and wrap mode the row
  // gives for it.
  role.PlayAnim(bodyName_, 1, Layer(RoleObjectAnimationLayer::Stand), WrapMode::Loop, true, kCrossFade);
  auto self = std::static_pointer_cast<AnimationState>(shared_from_this());
  role.LoadAnim(AnimUpName, Tab->AnimLayer, [self] {
    AnimationController* ac = self->anim.get();
    AnimatedRole* r = self->Role();
    if (!ac || !r) return;
    self->ClipLoaded();
    r->PlayAnimWithoutLoad(self->AnimUpName, self->GetSpeed(self->Tab->SpeedTypeUp), self->Tab->AnimLayer,
                           self->GetWrapMode(self->Tab->WrapMode), ac->CurCrossFade, kCrossFade);
    // Set after playback has begun, to place the clip at the carried position.
    r->SetAnimTime(self->AnimUpName, self->AnimTime);
  });
}

void AnimationController::AnimationState::StartMix(AnimatedRole& role) {
  bodyName_ = ChooseBody(false);
  auto self = std::static_pointer_cast<AnimationState>(shared_from_this());
  // The loads are nested because aligning the two clips needs the body clip's length, known once
  // that clip is there.
  role.LoadAnim(bodyName_, Layer(RoleObjectAnimationLayer::Stand), [self] {
    AnimationController* ac = self->anim.get();
    AnimatedRole* r = self->Role();
    if (!ac || !r) return;
    const WrapMode bodyWrap = self->GetWrapMode(self->Tab->WrapModeBody);
    const float bodySpeed = self->GetSpeed(self->Tab->SpeedTypeBody);
    const float bodyDuration = r->GetAnimLength(self->bodyName_) / bodySpeed;
    r->PlayAnimWithoutLoad(self->bodyName_, bodySpeed, Layer(RoleObjectAnimationLayer::Stand), bodyWrap, true, kCrossFade);
    r->LoadAnim(self->AnimUpName, self->Tab->AnimLayer, [self, bodyWrap, bodyDuration] {
      AnimationController* c = self->anim.get();
      AnimatedRole* rr = self->Role();
      if (!c || !rr) return;
      self->ClipLoaded();
      // With a 1 s body loop at speed 1 and an upper clip of 2.3 s, fmod leaves 0.3 and the body
      // starts at 0.7; after 2.3 s it stands at 3.0, a loop boundary.
      const float upSpeed = self->GetSpeed(self->Tab->SpeedTypeUp);
      // The body loop and the upper clip end together.
      if (bodyWrap == WrapMode::Loop)
        rr->SetAnimTime(self->bodyName_,
                        bodyDuration - std::fmod(rr->GetAnimLength(self->AnimUpName) / upSpeed, bodyDuration));
      rr->AddAnimTrans(self->AnimUpName, c->UpBodyTrans());
      rr->PlayAnimWithoutLoad(self->AnimUpName, upSpeed, self->Tab->AnimLayer, self->GetWrapMode(self->Tab->WrapMode),
                              c->CurCrossFade, kCrossFade);
      rr->SetAnimTime(self->AnimUpName, self->AnimTime);
    });
  });
}

bool AnimationController::AnimationState::RelaxStillCurrent() const {
  const AnimationController* ac = anim.get();
  const auto* current = ac ? dynamic_cast<const AnimationState*>(ac->CurrentState()) : nullptr;
  return current && current->Tab->Relax;
}

// One idle cycle: relaxStartTime passes and the relax clip is loaded and played, relaxEndTime is
// set once it is seen playing, and when that passes the body loop returns and a new delay is
// drawn. Both callbacks check the current row again, since the role may have left its idle row
// during the load.
void AnimationController::AnimationState::UpdateRelax(AnimatedRole& role, float now) {
  auto self = std::static_pointer_cast<AnimationState>(shared_from_this());
  if (now > relaxStartTime && !role.PlayRelaxAction()) {
    // Unscheduled while the clip loads and plays, or each update would request it again.
    relaxStartTime = kMaxFloat;
    role.LoadAnim(Name(AnimationNameEnum::Relax), Layer(RoleObjectAnimationLayer::Stand), [self] {
      AnimatedRole* r = self->Role();
      if (!r || !self->RelaxStillCurrent()) return;
      if (r->IsShowRelax())
        r->PlayAnimWithoutLoad(Name(AnimationNameEnum::Relax), 1, Layer(RoleObjectAnimationLayer::Stand), WrapMode::Once,
                               true, kCrossFade);
      else
        self->relaxStartTime = Now() + RelaxDelay();
    });
  }
  // The test for the unset value fixes the end time once; without it the end would move ahead with
  // every update.
  if (role.IsPlayingRelax() && relaxEndTime == kMaxFloat) relaxEndTime = now + role.GetRelaxTime();
  if (now > relaxEndTime) {
    relaxEndTime = kMaxFloat;
    role.LoadAnim(Tab->AnimBody, Layer(RoleObjectAnimationLayer::Stand), [self] {
      AnimatedRole* r = self->Role();
      if (!r || !self->RelaxStillCurrent()) return;
      r->PlayAnimWithoutLoad(self->Tab->AnimBody, 1, Layer(RoleObjectAnimationLayer::Stand), WrapMode::Loop, true,
                             kCrossFade);
      self->relaxStartTime = Now() + RelaxDelay();
    });
  }
}

bool AnimationController::AnimationState::Update() {
  AnimationStateBase::Update();
  AnimationController* ac = anim.get();
  AnimatedRole* role = Role();
  if (!ac || !role) return false;
  const float now = Now();
  const AnimationType type = PlayedType();
  if (type == AnimationType::Move) {
    const float speed = role->MoveSpeed();
    const float scale = role->RoleScale();
    // The comparison is with the values last applied, not those of the previous update, so a slow
    // drift still adds up to a correction.
    if (std::abs(speed - lastMoveSpeed) > kSpeedStep || std::abs(scale - lastScale) > kSpeedStep) {
      lastMoveSpeed = speed;
      lastScale = scale;
      ResetMoveAnimSpeed();
    }
    if (role->IsFastSpeedModeRole() != lastRun) {
      lastRun = !lastRun;
      ResetMoveAnimSpeed();
    }
    if (role->UsesWalkClips() != lastWalk) {
      lastWalk = !lastWalk;
      // Walking may use a different body clip, so the row starts over. Start can redirect to
      // another row, after which this state is no longer current and must do nothing more.
      Start(*ac);
      if (ac->CurrentState() != this) return false;
    }
  }
  // Tests the time the state began with, because AnimTime moves on with the clip. A state that
  // continues a clip stays silent, and the flag limits the sound to once per state.
  if (!playDelayAudio && now > StartTime + kDelayedAudio && startAnimTime < kCarriedTime &&
      !Tab->StartDelayAudio.empty()) {
    playDelayAudio = true;
    role->PlayRoleAudio(Tab->StartDelayAudio, false);
  }
  // Lock types other than Normal still turn the role but play no strafe clip.
  if (Tab->UpdateLock != AnimationLockType::None) UpdateBattleMoveLock(Tab->UpdateLock == AnimationLockType::Normal);
  if (Tab->PlayPhraseAudio && now > relaxTalkStartTime) {
    const UIManager* ui = UIManager::Instance.get();
    if (role->IsMainPlayerRole() && role->IsShowRelax() && ui && ui->IsTopPanel("UIBattle")) role->PlayRelaxSound(false);
    // Set again whether or not a phrase was spoken, so a role that could not speak now waits out a
    // full new delay.
    relaxTalkStartTime = now + PhraseDelay();
  }
  if (Tab->Relax) UpdateRelax(*role, now);

  if (type == AnimationType::Anim || type == AnimationType::Mix) {
    if (role->IsPlaying(AnimUpName)) {
      // Keeps the position that GetNextState hands to the next state.
      AnimTime = role->GetAnimTime(AnimUpName);
      return false;
    }
    // Not playing: finished once its clip was loaded and is gone, or once it is there.
    const bool has = role->HasAnim(AnimUpName);
    // A clip neither loaded nor present is still on its way, so the state goes on waiting.
    return (loadedAnim && !has) || has;
  }
  // Looping Move rows do not finish by themselves; an event has to move them on.
  if (type == AnimationType::Move && Tab->WrapModeBody != AnimationWrapMode::Loop && loadedAnim)
    return !role->HasAnim(bodyName_) || !role->IsPlaying(bodyName_);
  return false;
}

void AnimationController::AnimationState::OnEnd() {
  AnimationController* ac = anim.get();
  AnimatedRole* role = Role();
  if (!ac || !role) return;
  if (Tab->ReleaseLock && !role->IsPlaying(ac->CurAnimName) && ac->IsMoveLock()) ac->UseLockSkillEndTime = Now();
  const AnimationType type = PlayedType();
  // The bone was added in the load callback of StartMix, so it is taken off only if that callback
  // ran.
  if (type == AnimationType::Mix && loadedAnim) role->RemoveAnimTrans(AnimUpName, ac->UpBodyTrans());
  if (type == AnimationType::Move && Tab->WrapModeBody == AnimationWrapMode::Loop && Tab->AnimBody == Name(AnimationNameEnum::Drop))
    role->StopAnim(Tab->AnimBody, true);
  // A looping clip would go on after its state has ended, so it is stopped here; other wrap modes
  // are left to the blend into the next clip.
  if ((type == AnimationType::Anim || type == AnimationType::Mix) && GetWrapMode(Tab->WrapMode) == WrapMode::Loop)
    role->StopAnim(AnimUpName, true);
}

// --- The controller --------------------------------------------------------------------------

State AnimationController::MakeState(int32_t id, float time) {
  const auto& table = AnimationStateConfig::Instance.value();
  if (!table) {
    // Reported once per engine run, as each role that starts would otherwise repeat the message.
    if (!missingTableReported.value()) LogManager::LogError("AnimationController: no animation-state table was loaded");
    missingTableReported.value() = true;
    return nullptr;
  }
  std::shared_ptr<AnimationStateTab> tab = table->GetStartTab(id);
  return tab ? std::make_shared<AnimationState>(*this, std::move(tab), time) : nullptr;
}

void AnimationController::StartStandRow() {
  state = MakeState(1, 0);
  // The local copy keeps the state alive while Start runs, since a redirect inside it can replace
  // `state`.
  if (State s = state) s->Start(*this);
}

// The old state ends while it is still current, and the new one is stored before Start, because a
// clip callback may ask for the current state. The local copies protect both objects from nested
// changes.
void AnimationController::ChangeState(State s) {
  if (State old = state) old->OnEnd();
  state = std::move(s);
  if (State now = state) now->Start(*this);
}

// The member pointer still dispatches virtually, so each state answers in its own way. An empty
// answer means the event is ignored and the state runs on.
void AnimationController::Raise(Event event) {
  State current = state;
  if (!current) return;
  if (State next = (current.get()->*event)()) ChangeState(std::move(next));
}

void AnimationController::LateUpdate() {
  if (!StepAllowed()) return;
  State current = state;
  // Update can itself replace the state through a restart; the last test then stops the old one
  // from being ended a second time.
  if (!current || !current->Update() || current != state) return;
  // The successor is stored directly, not through ChangeState, which would call OnEnd again. When
  // neither the named row nor row 1 exists, no state remains and events are ignored until a stand
  // row is started.
  current->OnEnd();
  state = current->OnUpdateEnd();
  if (State now = state) now->Start(*this);
}

void AnimationController::OnLoadBody() {
  if (AnimatedRole* role = Role()) upBodyTrans = role->FindBoneWithLoading(role->DescriptionMixBone());
}

void AnimationController::OnLoadFinish() {
  AnimationControllerBase::OnLoadFinish();
  AnimatedRole* role = Role();
  if (!role) return;
  // Looked up again now that loading is complete; the mixes attach their upper clip to this bone.
  // The first case below that applies decides the opening pose: own horse, mount passenger, seat,
  // then standing.
  upBodyTrans = role->FindBone(role->DescriptionMixBone());
  if (role->RidesLoadedHorse()) RideHorse("");
  else if (role->IsMountPassenger()) role->PlayMountRideAnimation();
  else if (role->IsSeated()) RideHorse(role->SeatAnim());
  else OnStand();
}

void AnimationController::OnStand() { StartStandRow(); }

void AnimationController::ChangeNormal() {
  // The base class runs before the event, here and in the methods below, so whatever it changes in
  // the controller is in place when the row picks its successor.
  AnimationControllerBase::ChangeNormal();
  Raise(&AnimationStateBase::ChangeNormal);
}

void AnimationController::RideHorse(const std::string& rideanim) {
  AnimationControllerBase::RideHorse(rideanim);
  Raise(&AnimationStateBase::RideHorse);
}

void AnimationController::DownHorse() {
  AnimationControllerBase::DownHorse();
  Raise(&AnimationStateBase::DownHorse);
}

// The direction is not used: the table reacts to the fact of moving, and strafing reads the
// direction from the role.
void AnimationController::Move(Vector3) { Raise(&AnimationStateBase::Move); }

void AnimationController::PlayAnim(const std::string& name, float speed, bool loop, bool mix, bool moveplay,
                                   bool interrupt, bool changenormal, bool cross, bool stopend) {
  AnimationControllerBase::PlayAnim(name, speed, loop, mix, moveplay, interrupt, changenormal, cross, stopend);
  Raise(&AnimationStateBase::PlayAnim);
}

void AnimationController::Alive() {
  AnimationControllerBase::Alive();
  AnimatedRole* role = Role();
  if (!role) return;
  // StartStandRow does not call OnEnd on the old state, so its clips, looping ones included, have
  // to be stopped here first.
  role->StopAllAnim();
  StartStandRow();
}

// --- Reflection ------------------------------------------------------------------------------

void ReflectAnimationController() {
  using C = AnimationController;
  engine::Reflect<C>();
}
