/*
 * Chooses and plays a role's clips through a state machine that holds one current state. An event
 * on the controller goes through Raise to that state, which answers with the next state or with
 * null to stay; ChangeState then calls OnEnd on the old state and Start on the new one. LateUpdate
 * runs the current state and moves on through OnUpdateEnd when its clip has finished. States share
 * the play request in the controller's Cur fields, so PlayAnim stores it before raising the event.
 * Start can also run again on the same state after a model load, so it must bear being repeated.
 */
#include "animation/AnimationControllerMonster.h"

#include "animation/AnimationControllerMonsterStates.h"
#include "animation/AnimationModule.h"
#include "animation/MonsterAnimationStateConfig.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "ui/LanguageConfig.h"

using engine::WrapMode;
using M = AnimationControllerMonster;

namespace {

constexpr float kCrossFade = 0.2f;
// Equal to the fade length, so that OnCrossFadeOver stops the old clips only once they have faded
// out. A longer fade needs a longer delay.
constexpr float kCrossOverDelay = 0.2f;
constexpr float kRelaxCheck = 0.5f;
constexpr float kBubbleSeconds = 2;
// Hits cut an interruptible requested clip only after this share of its length.
constexpr float kUncutShare = 0.6666f;
// `SkillActionEventTime.StateFire`.
constexpr int32_t kStateFire = 15;

float Now() { return engine::Time::time(); }
constexpr int32_t kStand = static_cast<int32_t>(RoleObjectAnimationLayer::Stand);
constexpr int32_t kChangeState = static_cast<int32_t>(RoleObjectAnimationLayer::ChangeState);
constexpr int32_t kAnim = static_cast<int32_t>(RoleObjectAnimationLayer::Anim);

// These repeat entries of AnimationNames and must stay equal to them. The states use the names as
// they are, without the "_m" variant that GetAnimationName gives.
const std::string kNormalStand = "normalstand";
const std::string kNormalRun = "normalrun";
const std::string kStandClip = "stand";
const std::string kSuffer = "suffer";
const std::string kRun = "run";
const std::string kRideStand = "ridestand";
const std::string kRideRun = "riderun";

// Builds a state as a shared pointer, which NormalStand needs for shared_from_this. The arguments
// go to the constructor; here they are a clip time to resume from.
template <class S, class... A>
MonsterState Make(A... args) {
  return std::make_shared<S>(args...);
}

// Loops `clip` on the stand layer at `speed`, cross-fading.
void Loop(AnimatedRole& role, const std::string& clip, float speed) {
  role.PlayAnim(clip, speed, kStand, WrapMode::Loop, true, kCrossFade);
}

// The requested clip is past the share of its length a hit may not cut, and may be cut.
bool HitCutsRequest(const AnimationControllerMonster& ac, const AnimatedRole& role) {
  // An interruptible clip of 3 s can be cut by a hit only after about 2 s. Without CurInterrupt a
  // hit never cuts it.
  return ac.CurInterrupt && role.GetAnimTime(ac.CurAnimName) > role.GetAnimLength(ac.CurAnimName) * kUncutShare;
}

}  // namespace

// --- State base ------------------------------------------------------------------------------

AnimatedRole* M::AnimationStateBase::Role() const {
  // Null when either the controller or its role is gone. A non-null result therefore also proves
  // that anim is set, which is why the states use anim directly after testing the role.
  AnimationControllerMonster* ac = anim.get();
  return ac ? ac->Role() : nullptr;
}

void M::AnimationStateBase::Start(AnimationControllerMonster& ac) {
  // Role works through anim, so each Start override calls this one before it asks for the role.
  anim = &ac;
  StartTime = Now();
}

bool M::AnimationStateBase::Update() {
  // Started at 10 s, the state reports the end of the cross-fade on the first update after 10.2 s.
  if (Now() > StartTime + kCrossOverDelay) {
    OnCrossFadeOver();
    // No later time exceeds this value, so the report comes once per Start. Starting the state
    // again arms it anew.
    StartTime = std::numeric_limits<float>::max();
  }
  return false;
}

void M::AnimationStateBase::StopMoveAnim() {
  // Stops both moving clips, since the caller does not know whether the role was walking or
  // running before.
  if (AnimatedRole* role = Role()) {
    role->StopAnim(kNormalRun, true);
    role->StopAnim(kRun, true);
  }
}

// --- Normal stand ----------------------------------------------------------------------------

void M::AnimationStateNormalStand::Start(AnimationControllerMonster& ac) {
  AnimationStateBase::Start(ac);
  AnimatedRole* role = Role();
  if (!role) return;
  std::string clip = kNormalStand;
  bool clamped = false;
  // A clip given by the monster's pose replaces the normal stand, and only such a clip can be
  // clamped.
  const bool poseClip = !role->MonsterPoseClip().empty();
  if (poseClip) {
    clip = role->MonsterPoseClip();
    clamped = role->MonsterPoseClamped();
  }
  // The callback shares ownership of the state, which keeps it alive while the clip loads. No
  // newer state can then take its address, so comparing pointers with the current state is
  // reliable.
  auto self = std::static_pointer_cast<AnimationStateNormalStand>(shared_from_this());
  role->LoadAnim(clip, kStand, [self, clip, clamped, poseClip] {
    AnimationControllerMonster* c = self->anim.get();
    AnimatedRole* r = self->Role();
    // A clip that arrives after the state was left plays nothing.
    if (!c || !r || c->CurrentState() != self.get()) return;
    // A clamped pose is shown at its very end from the start, without a fade and without playing
    // the movement that leads there.
    if (clamped) {
      r->PlayAnimWithoutLoad(clip, 1, kStand, WrapMode::ClampForever, false, kCrossFade);
      r->SetAnimTime(clip, r->GetAnimLength(clip));
    } else {
      // A pose's idle clip from the table starts without cross-fade.
      r->PlayAnimWithoutLoad(clip, 1, kStand, WrapMode::Loop, !poseClip, kCrossFade);
      r->SetAnimTime(clip, 0);
    }
  });
}

bool M::AnimationStateNormalStand::Update() {
  AnimationStateBase::Update();
  UpdateRelax();
  return false;
}

void M::AnimationStateNormalStand::UpdateRelax() {
  AnimatedRole* role = Role();
  // Pose ids below 1 mean no pose, and so no idle extras.
  if (!role || role->MonsterPoseId() < 1) return;
  const auto& table = MonsterAnimationStateConfig::Instance.value();
  const std::shared_ptr<MonsterAnimationStateTab> row = table ? table->GetTab(role->MonsterPoseId()) : nullptr;
  if (!row) return;
  const float now = Now();
  // One half-second throttle serves the three extras below, each of which then has its own timer.
  // It advances only once a table row was found.
  if (now < lastUpdateRelaxTime + kRelaxCheck) return;
  lastUpdateRelaxTime = now;
  if (!row->RelaxAnim.empty() && now > relaxTime) {
    // A clip played at 10 s with a loop time of 8 is due again at the first check after 18 s. The
    // timer is set from the time of playing, so missed rounds are not made up.
    relaxTime = now + row->RelaxLoopTime;
    role->PlayAnim(row->RelaxAnim, 1, kChangeState, WrapMode::Once, true, kCrossFade);
    ++anim->relaxClipsPlayed_;
  }
  if (!row->RelaxBubble.empty() && now > relaxTimeBubble) {
    // The timer moves on before the text is looked up, so an unknown text id is tried again only
    // after the full interval.
    relaxTimeBubble = now + row->RelaxLoopTimeBubble;
    const auto& language = LanguageConfig::Instance.value();
    if (const std::shared_ptr<LanguageTab> text = language ? language->GetTab(row->RelaxBubble) : nullptr)
      role->ShowBubbleText(text->Text, kBubbleSeconds);
  }
  if (row->RelaxAction >= 1 && now > relaxTimeAction) {
    relaxTimeAction = now + row->RelaxLoopTimeAction;
    role->PlaySkillAction(row->RelaxAction, kStateFire);
  }
}

// The controller picks walking or running, so the choice is made afresh at each start of movement.
MonsterState M::AnimationStateNormalStand::Move() { return anim ? anim->MakeMoveState() : nullptr; }
MonsterState M::AnimationStateNormalStand::Behit() { return Make<AnimationStateBattleStandBehit>(); }
MonsterState M::AnimationStateNormalStand::PlayAnim() { return Make<AnimationStateBattleStandAnim>(); }
MonsterState M::AnimationStateNormalStand::ChangeBattle() { return Make<AnimationStateBattleStand>(); }
MonsterState M::AnimationStateNormalStand::RideHorse() { return Make<AnimationStateHorseStand>(); }

// --- Normal walk -----------------------------------------------------------------------------

void M::AnimationStateNormalWalk::Start(AnimationControllerMonster& ac) {
  AnimationStateBase::Start(ac);
  if (AnimatedRole* role = Role()) Loop(*role, kNormalRun, ac.WalkSpeedFactor());
}

void M::AnimationStateNormalWalk::OnMoveSpeedChange() {
  if (AnimatedRole* role = Role()) role->SetAnimSpeed(kNormalRun, anim->WalkSpeedFactor());
}

// Stopping a walk stands out of battle even in battle.
MonsterState M::AnimationStateNormalWalk::StopMove() { return Make<AnimationStateNormalStand>(); }
MonsterState M::AnimationStateNormalWalk::Behit() { return Make<AnimationStateBattleMoveBehit>(); }
MonsterState M::AnimationStateNormalWalk::PlayAnim() { return Make<AnimationStateBattleMoveAnim>(); }
// Battle does not force running: MakeMoveState looks only at whether the role uses walk clips, so
// a role that does gets a fresh walk state.
MonsterState M::AnimationStateNormalWalk::ChangeBattle() { return anim ? anim->MakeMoveState() : nullptr; }
MonsterState M::AnimationStateNormalWalk::ChangeNormalMove() { return Make<AnimationStateBattleMove>(); }
MonsterState M::AnimationStateNormalWalk::RideHorse() { return Make<AnimationStateHorseWalk>(); }

// --- Battle stand ----------------------------------------------------------------------------

void M::AnimationStateBattleStand::Start(AnimationControllerMonster& ac) {
  AnimationStateBase::Start(ac);
  AnimatedRole* role = Role();
  if (!role) return;
  Loop(*role, kStandClip, 1);
  // Rewinds the loop so that each entry into battle stand begins at the first frame.
  role->SetAnimTime(kStandClip, 0);
}

MonsterState M::AnimationStateBattleStand::Move() { return anim ? anim->MakeMoveState() : nullptr; }
MonsterState M::AnimationStateBattleStand::Behit() { return Make<AnimationStateBattleStandBehit>(); }
MonsterState M::AnimationStateBattleStand::PlayAnim() { return Make<AnimationStateBattleStandAnim>(); }
MonsterState M::AnimationStateBattleStand::ChangeNormal() { return Make<AnimationStateNormalStand>(); }
MonsterState M::AnimationStateBattleStand::RideHorse() { return Make<AnimationStateHorseStand>(); }

// --- Battle move -----------------------------------------------------------------------------

void M::AnimationStateBattleMove::Start(AnimationControllerMonster& ac) {
  AnimationStateBase::Start(ac);
  if (AnimatedRole* role = Role()) Loop(*role, kRun, ac.RunSpeedFactor());
}

void M::AnimationStateBattleMove::OnMoveSpeedChange() {
  if (AnimatedRole* role = Role()) role->SetAnimSpeed(kRun, anim->RunSpeedFactor());
}

// Unlike the walk, stopping here asks the role whether it is in battle and stands accordingly.
MonsterState M::AnimationStateBattleMove::StopMove() { return anim ? anim->MakeStandState() : nullptr; }
MonsterState M::AnimationStateBattleMove::Behit() { return Make<AnimationStateBattleMoveBehit>(); }
MonsterState M::AnimationStateBattleMove::PlayAnim() { return Make<AnimationStateBattleMoveAnim>(); }
MonsterState M::AnimationStateBattleMove::ChangeNormal() { return anim ? anim->MakeMoveState() : nullptr; }
MonsterState M::AnimationStateBattleMove::ChangeWalkMove() { return Make<AnimationStateNormalWalk>(); }
MonsterState M::AnimationStateBattleMove::RideHorse() { return Make<AnimationStateHorseWalk>(); }

// --- Requested clip while standing -----------------------------------------------------------

void M::AnimationStateBattleStandAnim::Start(AnimationControllerMonster& ac) {
  AnimationStateBase::Start(ac);
  AnimatedRole* role = Role();
  if (!role) return;
  role->PlayAnim(ac.CurAnimName, ac.CurSpeed, kAnim, ac.RequestedWrapMode(), ac.CurCrossFade, kCrossFade);
  // When movement stops during a request, the moving state passes on the clip's time, and the clip
  // continues from there instead of starting over.
  role->SetAnimTime(ac.CurAnimName, animTime);
}

bool M::AnimationStateBattleStandAnim::Update() {
  AnimationStateBase::Update();
  AnimatedRole* role = Role();
  // Without a role this is false, so the state waits rather than ending on a clip it cannot ask
  // about.
  return role && !role->IsPlaying(anim->CurAnimName);
}

MonsterState M::AnimationStateBattleStandAnim::OnUpdateEnd() { return anim ? anim->MakeStandState() : nullptr; }

void M::AnimationStateBattleStandAnim::OnCrossFadeOver() {
  // The clips underneath are stopped only now, after the request has blended in over them. The
  // moving clips are included because this state can follow a moving one, whose run loop may still
  // be playing.
  if (AnimatedRole* role = Role()) {
    role->StopAnim(kNormalStand, true);
    role->StopAnim(kStandClip, true);
  }
  StopMoveAnim();
}

MonsterState M::AnimationStateBattleStandAnim::Move() {
  AnimationControllerMonster* ac = anim.get();
  AnimatedRole* role = Role();
  if (!ac || !role) return nullptr;
  // The clip's time before it is stopped: a mixed request goes on from there while moving.
  const float time = role->GetAnimTime(ac->CurAnimName);
  // With CurMovePlay set the clip is left playing here, even when the next state is a plain move
  // state.
  if (!ac->CurMovePlay) role->StopAnim(ac->CurAnimName, true);
  if (ac->CurMix) return Make<AnimationStateBattleMoveAnim>(time);
  return ac->MakeMoveState();
}

MonsterState M::AnimationStateBattleStandAnim::Behit() {
  AnimatedRole* role = Role();
  // Null makes Raise report no change, so the request plays on and the hit shows no clip.
  if (!role || !HitCutsRequest(*anim, *role)) return nullptr;
  return Make<AnimationStateBattleStandBehit>();
}

MonsterState M::AnimationStateBattleStandAnim::PlayAnim() { return Make<AnimationStateBattleStandAnim>(); }
MonsterState M::AnimationStateBattleStandAnim::ChangeNormal() { return Make<AnimationStateNormalStand>(); }
MonsterState M::AnimationStateBattleStandAnim::RideHorse() { return Make<AnimationStateHorseStand>(); }

// --- Requested clip while moving -------------------------------------------------------------

void M::AnimationStateBattleMoveAnim::Start(AnimationControllerMonster& ac) {
  AnimationStateBase::Start(ac);
  AnimatedRole* role = Role();
  if (!role) return;
  // Stops the stand clips at once, not after the fade as the standing version does.
  role->StopAnim(kNormalStand, true);
  role->StopAnim(kStandClip, true);
  // Without mixing, or when the role lacks the clip, no bone is added and no run loop is started
  // here; the request plays alone.
  if (ac.CurMix && role->HasAnim(ac.CurAnimName)) {
    // The upper body plays the request while the legs keep running.
    role->AddAnimTrans(ac.CurAnimName, ac.UpBodyTrans());
    Loop(*role, kRun, ac.RunSpeedFactor());
  }
  role->PlayAnim(ac.CurAnimName, ac.CurSpeed, kAnim, ac.RequestedWrapMode(), ac.CurCrossFade, kCrossFade);
  role->SetAnimTime(ac.CurAnimName, animTime);
  // A new request overwrites CurAnimName before this state ends, so OnEnd needs its own copy of
  // the name to stop the right clip.
  lastAnim = ac.CurAnimName;
}

bool M::AnimationStateBattleMoveAnim::Update() {
  AnimationStateBase::Update();
  AnimatedRole* role = Role();
  if (!role) return false;
  if (!role->IsPlaying(lastAnim)) return true;
  // Recorded on each update so that OnLoadBody can run Start again and resume the clip where it
  // was on the previous body.
  animTime = role->GetAnimTime(lastAnim);
  return false;
}

MonsterState M::AnimationStateBattleMoveAnim::OnUpdateEnd() { return anim ? anim->MakeMoveState() : nullptr; }

void M::AnimationStateBattleMoveAnim::OnEnd() {
  AnimationControllerMonster* ac = anim.get();
  AnimatedRole* role = Role();
  if (!ac || !role) return;
  // The bone goes before the clip is stopped, undoing what Start added, so that a later full-body
  // use of the clip is not limited to the upper body.
  if (ac->CurMix && role->HasAnim(lastAnim)) role->RemoveAnimTrans(lastAnim, ac->UpBodyTrans());
  role->StopAnim(lastAnim, true);
}

void M::AnimationStateBattleMoveAnim::OnLoadBody() {
  if (anim) Start(*anim);
}

MonsterState M::AnimationStateBattleMoveAnim::StopMove() {
  AnimatedRole* role = Role();
  if (!role) return nullptr;
  // Raise asks for the next state before OnEnd stops the clip, so the time read here is still the
  // playing one.
  return Make<AnimationStateBattleStandAnim>(role->GetAnimTime(anim->CurAnimName));
}

MonsterState M::AnimationStateBattleMoveAnim::Behit() {
  AnimatedRole* role = Role();
  if (!role || !HitCutsRequest(*anim, *role)) return nullptr;
  return Make<AnimationStateBattleMoveBehit>();
}

MonsterState M::AnimationStateBattleMoveAnim::PlayAnim() { return Make<AnimationStateBattleMoveAnim>(); }
MonsterState M::AnimationStateBattleMoveAnim::ChangeNormal() { return anim ? anim->MakeMoveState() : nullptr; }
MonsterState M::AnimationStateBattleMoveAnim::RideHorse() { return Make<AnimationStateHorseWalk>(); }

// --- Hit while standing ----------------------------------------------------------------------

void M::AnimationStateBattleStandBehit::Start(AnimationControllerMonster& ac) {
  AnimationStateBase::Start(ac);
  AnimatedRole* role = Role();
  if (!role) return;
  role->PlayAnim(kSuffer, 1, kChangeState, WrapMode::Once, true, kCrossFade);
  role->SetAnimTime(kSuffer, animTime);
}

bool M::AnimationStateBattleStandBehit::Update() {
  AnimationStateBase::Update();
  AnimatedRole* role = Role();
  return role && !role->IsPlaying(kSuffer);
}

MonsterState M::AnimationStateBattleStandBehit::OnUpdateEnd() { return anim ? anim->MakeStandState() : nullptr; }

void M::AnimationStateBattleStandBehit::OnEnd() {
  // Leaving early, for a request or a change of stance, must not let the hit clip run on over the
  // next state.
  if (AnimatedRole* role = Role()) role->StopAnim(kSuffer, true);
}

MonsterState M::AnimationStateBattleStandBehit::Move() {
  AnimatedRole* role = Role();
  // If the role starts moving 0.3 s into the hit, the moving version begins at 0.3 s, and the
  // reaction is carried on rather than repeated.
  return role ? Make<AnimationStateBattleMoveBehit>(role->GetAnimTime(kSuffer)) : nullptr;
}

MonsterState M::AnimationStateBattleStandBehit::PlayAnim() { return Make<AnimationStateBattleStandAnim>(); }
MonsterState M::AnimationStateBattleStandBehit::ChangeNormal() { return Make<AnimationStateNormalStand>(); }

// --- Hit while moving ------------------------------------------------------------------------

void M::AnimationStateBattleMoveBehit::Start(AnimationControllerMonster& ac) {
  AnimationStateBase::Start(ac);
  AnimatedRole* role = Role();
  if (!role) return;
  // Limits the hit to the upper body before it is played, so the run loop started next keeps the
  // legs.
  role->AddAnimTrans(kSuffer, ac.UpBodyTrans());
  Loop(*role, kRun, ac.RunSpeedFactor());
  role->PlayAnim(kSuffer, 1, kChangeState, WrapMode::Once, true, kCrossFade);
  role->SetAnimTime(kSuffer, animTime);
}

bool M::AnimationStateBattleMoveBehit::Update() {
  AnimationStateBase::Update();
  AnimatedRole* role = Role();
  if (!role) return false;
  if (!role->IsPlaying(kSuffer)) return true;
  // Kept for OnLoadBody, which starts this state again and must not replay the hit from the
  // beginning.
  animTime = role->GetAnimTime(kSuffer);
  return false;
}

MonsterState M::AnimationStateBattleMoveBehit::OnUpdateEnd() { return anim ? anim->MakeMoveState() : nullptr; }

void M::AnimationStateBattleMoveBehit::OnEnd() {
  // The hit clip plays on; only the upper-body mix goes.
  if (AnimatedRole* role = Role()) role->RemoveAnimTrans(kSuffer, anim->UpBodyTrans());
}

void M::AnimationStateBattleMoveBehit::OnLoadBody() {
  // The controller looks up the upper-body bone before it forwards this event, so Start attaches
  // the mix to the new body's bone.
  if (anim) Start(*anim);
}

MonsterState M::AnimationStateBattleMoveBehit::StopMove() {
  AnimatedRole* role = Role();
  // Hands the hit's current time to the standing version, the reverse of that state's Move.
  return role ? Make<AnimationStateBattleStandBehit>(role->GetAnimTime(kSuffer)) : nullptr;
}

MonsterState M::AnimationStateBattleMoveBehit::PlayAnim() { return Make<AnimationStateBattleMoveAnim>(); }
MonsterState M::AnimationStateBattleMoveBehit::ChangeNormal() { return anim ? anim->MakeMoveState() : nullptr; }
MonsterState M::AnimationStateBattleMoveBehit::RideHorse() { return Make<AnimationStateHorseWalk>(); }

// --- Riding ----------------------------------------------------------------------------------

void M::AnimationStateHorseStand::Start(AnimationControllerMonster& ac) {
  AnimationStateBase::Start(ac);
  if (AnimatedRole* role = Role()) Loop(*role, kRideStand, 1);
}

void M::AnimationStateHorseStand::OnCrossFadeOver() {
  // Each riding state clears the other's loop once its own has faded in.
  if (AnimatedRole* role = Role()) role->StopAnim(kRideRun, true);
}

MonsterState M::AnimationStateHorseStand::Move() { return Make<AnimationStateHorseWalk>(); }
// Dismounting while standing goes to the normal stand without asking about battle.
MonsterState M::AnimationStateHorseStand::DownHorse() { return Make<AnimationStateNormalStand>(); }

void M::AnimationStateHorseWalk::Start(AnimationControllerMonster& ac) {
  AnimationStateBase::Start(ac);
  if (AnimatedRole* role = Role()) Loop(*role, kRideRun, 1);
}

void M::AnimationStateHorseWalk::OnCrossFadeOver() {
  if (AnimatedRole* role = Role()) role->StopAnim(kRideStand, true);
}

MonsterState M::AnimationStateHorseWalk::StopMove() { return Make<AnimationStateHorseStand>(); }
// Dismounting in motion keeps moving, on whichever clip the role uses on foot.
MonsterState M::AnimationStateHorseWalk::DownHorse() { return anim ? anim->MakeMoveState() : nullptr; }

// --- The controller --------------------------------------------------------------------------

MonsterState M::MakeStandState() const {
  // Without a role the normal stand is the fallback, so the result is never null.
  const AnimatedRole* role = Role();
  if (role && role->IsInBattleRole()) return Make<AnimationStateBattleStand>();
  return Make<AnimationStateNormalStand>();
}

MonsterState M::MakeMoveState() const {
  // Only the walk setting decides; battle plays no part. Without a role the result is the running
  // state.
  const AnimatedRole* role = Role();
  if (role && role->UsesWalkClips()) return Make<AnimationStateNormalWalk>();
  return Make<AnimationStateBattleMove>();
}

namespace {

// The role's speed over the description's reference speed and the role's scale; 1 without a
// description, and where either divisor is not above 0.
float SpeedFactor(const AnimatedRole* role, float (AnimatedRole::*reference)() const) {
  if (!role || !role->HasDescription()) return 1;
  const float ref = (role->*reference)();
  const float scale = role->RoleScale();
  if (!(ref > 0) || !(scale > 0)) return 1;
  // A speed of 6 with reference 4 and scale 1.5 gives 1, the clip's own pace. At scale 3 it gives
  // 0.5, since a larger model covers more ground per step. The tests above also turn a NaN divisor
  // into 1.
  return role->MoveSpeed() / ref / scale;
}

}  // namespace

float M::WalkSpeedFactor() const { return SpeedFactor(Role(), &AnimatedRole::DescriptionMoveAnimWalk); }
float M::RunSpeedFactor() const { return SpeedFactor(Role(), &AnimatedRole::DescriptionMoveAnimSpeed); }

WrapMode M::RequestedWrapMode() const {
  // Looping wins over CurStopEnd: a request with both set loops and is not held at its end.
  if (CurLoop) return WrapMode::Loop;
  return CurStopEnd ? WrapMode::ClampForever : WrapMode::Once;
}

// The old state must end before the new one starts, because OnEnd may stop a clip that the new
// state is about to play. The local pointers keep both states alive even if a call in here
// replaces the current one.
void M::ChangeState(State s) {
  if (State old = state) old->OnEnd();
  state = std::move(s);
  if (State now = state) now->Start(*this);
}

bool M::Raise(Event event) {
  // The copy keeps the state alive while its own handler runs.
  State current = state;
  if (!current) return false;
  // Null means that the current state ignores the event. Callers use the false result to skip
  // whatever belongs to a real change.
  State next = (current.get()->*event)();
  if (!next) return false;
  ChangeState(std::move(next));
  return true;
}

void M::ChangeBattle() {
  // The sound belongs to the transition, so a state that ignores the event stays silent.
  if (!Raise(&AnimationStateBase::ChangeBattle)) return;
  if (AnimatedRole* role = Role()) role->PlayModelSound("changebattle", false);
}

void M::ChangeNormal() {
  // The base raises CurChangeNormal first, so the flag is set even when the current state ignores
  // the event.
  AnimationControllerBase::ChangeNormal();
  if (!Raise(&AnimationStateBase::ChangeNormal)) return;
  if (AnimatedRole* role = Role()) role->PlayModelSound("changenormal", false);
}

void M::RideHorse(const std::string& rideanim) {
  AnimationControllerBase::RideHorse(rideanim);
  Raise(&AnimationStateBase::RideHorse);
}

void M::BeHit() {
  const AnimatedRole* role = Role();
  // Roles that do not show hits never reach the state, whatever clip is playing.
  if (role && role->IsShowBeHit()) Raise(&AnimationStateBase::Behit);
}

void M::OnMoveSpeedChange() {
  // Not a transition: the state only adjusts the speed of the clip it is playing, so its progress
  // is kept.
  if (State current = state) current->OnMoveSpeedChange();
}

void M::PlayAnim(const std::string& name, float speed, bool loop, bool mix, bool moveplay, bool interrupt,
                 bool changenormal, bool cross, bool stopend) {
  const AnimatedRole* role = Role();
  // Mixing needs a bone to split the body at. Without one the request is stored as a full-body
  // clip, and the states that test CurMix follow that.
  if (!role || !role->HasDescription() || role->DescriptionMixBone().empty()) mix = false;
  // The store has to come before Raise, because the next state's Start reads the clip, speed and
  // wrap mode from these fields.
  AnimationControllerBase::PlayAnim(name, speed, loop, mix, moveplay, interrupt, changenormal, cross, stopend);
  Raise(&AnimationStateBase::PlayAnim);
}

void M::OnStand() { ChangeState(MakeStandState()); }

void M::Alive() {
  // Awake also arrives here through the virtual call, so this is where the first state is created
  // as well as the one after a revival.
  AnimationControllerBase::Alive();
  AnimatedRole* role = Role();
  if (!role) return;
  role->StopAllAnim();
  // A revival starts over without ending the state it had.
  state = MakeStandState();
  state->Start(*this);
}

void M::OnLoadBody() {
  AnimatedRole* role = Role();
  if (!role) return;
  // The bone must be found before the state hears of the new body, since the state attaches its
  // upper-body mix to it.
  if (role->HasDescription()) upBodyTrans = role->FindBoneWithLoading(role->DescriptionMixBone());
  if (State current = state) current->OnLoadBody();
}

void M::OnLoadFinish() {
  AnimationControllerBase::OnLoadFinish();
  AnimatedRole* role = Role();
  if (!role) return;
  // The bone is looked up again on the loaded model, so that Start below does not use the one
  // found while loading.
  if (role->HasDescription()) upBodyTrans = role->FindBone(role->DescriptionMixBone());
  // The state's clips again, now on the finished model.
  if (State current = state) current->Start(*this);
}

void M::OnShow() {
  AnimatedRole* role = Role();
  if (!role) return;
  // Whatever was playing when the role was hidden is dropped, requests and hits included; the role
  // reappears in the stand that fits its battle status.
  role->StopAllAnim();
  OnStand();
  role->RestartAnimationPlayer();
}

void M::LateUpdate() {
  // A dead or hidden role does not advance, so its state stays where it is until it is shown alive
  // again.
  if (!StepAllowed()) return;
  State current = state;
  // Update can itself lead to a change of state. The finish it reports then belongs to a state
  // already replaced and must not end the new one.
  if (!current || !current->Update() || current != state) return;
  State next = current->OnUpdateEnd();
  // A finished state with no successor stays current and is asked again on the next late step.
  if (!next) return;
  current->OnEnd();
  state = std::move(next);
  state->Start(*this);
}

// --- Reflection ------------------------------------------------------------------------------

void ReflectAnimationControllerMonster() { engine::Reflect<AnimationControllerMonster>(); }
