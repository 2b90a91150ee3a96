/*
 * Holds the animation behaviour that needs no state machine: it finds the role on its own object,
 * stores the latest play request in the Cur fields, plays the death clip, and keeps the lock-on
 * facing with its movement lock. Awake finds the role before it raises Alive, because Alive
 * already reaches the role through Role. The shorter PlayAnim forms end in the nine-argument
 * virtual one, which here only stores the request and leaves the playing to an override. The death
 * clip's callback disables the controller, and Alive enables it again. The last function registers
 * the fields and methods by name for scripts.
 */
#include "animation/AnimationControllerBase.h"

#include "animation/AnimationModule.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"

using engine::Vector3;

namespace {

constexpr float kLockSeconds = 2;
constexpr float kDeadFade = 0.2f;
// The last pose of a clip held at its end.
constexpr float kLastPoseBefore = 0.01f;

engine::PerEngine<int32_t> unLockAoeSkill;

float Now() { return engine::Time::time(); }

int32_t Layer(RoleObjectAnimationLayer l) { return static_cast<int32_t>(l); }

}  // namespace

// The position in this array is the enum value, so an entry may only move together with its
// AnimationNameEnum constant: Dead is 19, and entry 19 is "die".
const std::array<std::string, 32> AnimationControllerBase::AnimationNames = {
    "none",     "normalstand", "normalrun",    "changebattle", "changenormal", "stand",        "suffer",
    "run",      "left",        "right",        "back",         "ridestand",    "riderun",      "jump",
    "drop",     "down",        "battlejump",   "battledrop",   "battledown",   "die",          "relax",
    "stealthstand", "stealthwalk", "tremble",  "walk",         "huaxiang",     "flyidle",      "flyrun",
    "flyjump",  "flydown",     "changesingle", "changedouble"};

int32_t& AnimationControllerBase::UnLockAoeSkill() { return unLockAoeSkill.value(); }

void AnimationControllerBase::Awake() {
  // The first component that also implements AnimatedRole wins. It is kept twice: as the interface
  // pointer to call through, and as a Ref to the component, which Role tests before handing out
  // the raw pointer.
  for (engine::Component* c : gameObject()->GetComponents<engine::Component>())
    if (auto* role = dynamic_cast<AnimatedRole*>(c)) {
      roleObject = role;
      roleRef_ = c;
      break;
    }
  // Alive is virtual, so an override runs here and can already use the role found above.
  Alive();
}

bool AnimationControllerBase::StepAllowed() const {
  const AnimatedRole* role = Role();
  return role && !role->IsDeadRole() && role->IsShowRole();
}

// --- Events ----------------------------------------------------------------------------------

void AnimationControllerBase::OnLoadFinish() {
  // A role that is already dead when loading finishes goes to the end of its death clip instead of
  // dying in view again.
  if (AnimatedRole* role = Role(); role && role->IsDeadRole()) OnLoadDead();
}

void AnimationControllerBase::RideHorse(const std::string& rideanim) {
  isRideHorse = true;
  CurRideAnimName = rideanim;
}

void AnimationControllerBase::PlayAnim(const std::string& name, float speed, bool loop, bool mix, bool moveplay,
                                       bool interrupt, bool changenormal, bool cross, bool stopend) {
  CurAnimName = name;
  CurLoop = loop;
  CurSpeed = speed;
  CurMix = mix;
  CurMovePlay = moveplay;
  CurInterrupt = interrupt;
  CurCrossFade = cross;
  CurStopEnd = stopend;
  const AnimatedRole* role = Role();
  // The flag is only raised here: a later request without changenormal, or one made in battle,
  // leaves it as it was.
  if (changenormal && role && !role->IsInBattleRole()) CurChangeNormal = true;
}

void AnimationControllerBase::PlayAnim(const std::string& name, bool loop) {
  // The nine-argument form is virtual, so an override of it receives these short requests too.
  PlayAnim(name, 1, loop, true, true, false, false, true, false);
}

void AnimationControllerBase::PlayAnim(const std::string& name, float speed, bool loop, bool mix, bool moveplay,
                                       bool interrupt, bool changenormal, bool stopend) {
  // Cross-fading is fixed to true here. The eighth argument means stopend in this form but cross
  // in the nine-argument one.
  PlayAnim(name, speed, loop, mix, moveplay, interrupt, changenormal, true, stopend);
}

// Undoes the disabling at the end of PlayDeadClip. Enabling needs no role; only resuming the
// animation does.
void AnimationControllerBase::Alive() {
  set_enabled(true);
  if (AnimatedRole* role = Role()) role->DePause();
}

// --- Death -----------------------------------------------------------------------------------

void AnimationControllerBase::OnDead() { PlayDeadClip(true, false, true); }

void AnimationControllerBase::OnLoadDead() { PlayDeadClip(false, true, false); }

void AnimationControllerBase::PlayDeadClip(bool cross, bool lastPose, bool sameLoad) {
  AnimatedRole* role = Role();
  if (!role) return;
  const std::string& die = AnimationNames[static_cast<std::size_t>(AnimationNameEnum::Dead)];
  // The ticket is read before the load starts, so the callback can tell whether the role was
  // reloaded in the meantime.
  const int32_t ticket = role->LoadTicket();
  // The callback may outlive the controller, so it captures a Ref and tests it rather than
  // capturing this.
  engine::Ref<AnimationControllerBase> self(this);
  role->LoadAnim(die, Layer(RoleObjectAnimationLayer::Dead), [self, ticket, cross, lastPose, sameLoad] {
    AnimationControllerBase* c = self.get();
    AnimatedRole* r = c ? c->Role() : nullptr;
    // A role revived during the load must not fall dead afterwards. OnDead also gives up after a
    // reload, while OnLoadDead accepts one.
    if (!r || !r->IsDeadRole() || (sameLoad && r->LoadTicket() != ticket)) return;
    const std::string& name = AnimationNames[static_cast<std::size_t>(AnimationNameEnum::Dead)];
    r->PlayAnimWithoutLoad(name, 1, Layer(RoleObjectAnimationLayer::Dead), engine::WrapMode::ClampForever, cross,
                           kDeadFade);
    // A clip of 1.5 s is set to 1.49 s, just short of its end.
    if (lastPose) r->SetAnimTime(name, r->GetAnimLength(name) - kLastPoseBefore);
    c->set_enabled(false);
  });
}

// --- Lock-on skills --------------------------------------------------------------------------

void AnimationControllerBase::UseLockSkill(AnimatedRole* target) {
  AnimatedRole* role = Role();
  if (!role || !target || target == role) return;
  lockTarget_ = target;
  lockTargetRef_ = &target->RoleComponent();
  // Despite its name the field holds the time of use; IsMoveLock adds the two seconds. It is set
  // before the early return below, so a role that may not rotate is still locked.
  UseLockSkillEndTime = Now();
  Vector3 d = target->RoleComponent().transform()->position() - role->RoleComponent().transform()->position();
  // Dropping the height difference keeps the role upright when the target stands higher or lower.
  d.y = 0;
  // Closer than 0.01 units on the ground there is no usable direction to normalize, so the role
  // keeps its facing.
  if (role->DescriptionNoRotation() || d.sqrMagnitude() <= 0.0001f) return;
  const engine::Quaternion facing = engine::Quaternion::LookRotation(d.normalized());
  role->set_TargetRotation(facing);
  role->RoleComponent().transform()->set_rotation(facing);
}

// The raw pointer is handed out only while the Ref still sees the target's component.
AnimatedRole* AnimationControllerBase::LockTarget() const { return lockTargetRef_ ? lockTarget_ : nullptr; }

bool AnimationControllerBase::IsMoveLock() const {
  const AnimatedRole* target = LockTarget();
  // A skill used at 10 s locks until just before 12 s. Before the first use the field is the
  // lowest float, so the sum stays far in the past and nothing is locked.
  return Now() < UseLockSkillEndTime + kLockSeconds && target && !target->IsDeadRole() && UnLockAoeSkill() < 1;
}

std::string AnimationControllerBase::GetAnimationName(AnimationNameEnum eType) const {
  const auto index = static_cast<std::size_t>(eType);
  // Scripts can pass any integer. A negative one turns into a huge unsigned index, so this one
  // test catches both ends and returns an empty name.
  if (index >= AnimationNames.size()) return {};
  const AnimatedRole* role = Role();
  if (role && role->IsTwoSeatMount()) return AnimationNames[index] + "_m";
  return AnimationNames[index];
}

// --- Reflection ------------------------------------------------------------------------------

void ReflectAnimationControllerBase() {
  using B = AnimationControllerBase;
  using engine::LuaRead;
  // PlayAnim is overloaded, so each form is wrapped in a lambda that picks one by its arguments:
  // two, eight or nine. UseLockSkill takes a plain component and casts it; one that is no role
  // becomes null, which the method ignores.
  engine::Reflect<B>()
      .Field("CurAnimName", &B::CurAnimName)
      .Field("CurLoop", &B::CurLoop)
      .Field("CurMix", &B::CurMix)
      .Field("CurMovePlay", &B::CurMovePlay)
      .Field("CurInterrupt", &B::CurInterrupt)
      .Field("CurChangeNormal", &B::CurChangeNormal)
      .Field("CurCrossFade", &B::CurCrossFade)
      .Field("CurSpeed", &B::CurSpeed)
      .Field("CurStopEnd", &B::CurStopEnd)
      .Field("CurRideAnimName", &B::CurRideAnimName)
      .Field("isRideHorse", &B::isRideHorse)
      .Field("LoadFinishFirstAnim", &B::LoadFinishFirstAnim)
      .Field("UseLockSkillEndTime", &B::UseLockSkillEndTime)
      .StaticProp("UnLockAoeSkill", [] { return B::UnLockAoeSkill(); }, [](int32_t v) { B::UnLockAoeSkill() = v; })
      .Method("OnLoadBody", &B::OnLoadBody)
      .Method("OnLoadFinish", &B::OnLoadFinish)
      .Method("OnStand", &B::OnStand)
      .Method("ChangeBattle", &B::ChangeBattle)
      .Method("ChangeNormal", &B::ChangeNormal)
      .Method("ChangeNormalMove", &B::ChangeNormalMove)
      .Method("ChangeWalkMove", &B::ChangeWalkMove)
      .Method("RideHorse", &B::RideHorse)
      .Method("DownHorse", &B::DownHorse)
      .Method("Walk", &B::Walk)
      .Method("Move", &B::Move)
      .Method("StopMove", &B::StopMove)
      .Method("LandHorseJump", &B::LandHorseJump)
      .Method("LandHorseDown", &B::LandHorseDown)
      .Method("BeginJump", &B::BeginJump)
      .Method("BeginDrop", &B::BeginDrop)
      .Method("EndDrop", &B::EndDrop)
      .Method("BeHit", &B::BeHit)
      .Method("OnMoveSpeedChange", &B::OnMoveSpeedChange)
      .Method("PlayAnim", [](B& b, std::string name, bool loop) { b.PlayAnim(name, loop); })
      .Method("PlayAnim", [](B& b, std::string name, float speed, bool loop, bool mix, bool moveplay, bool interrupt,
                             bool changenormal, bool stopend) {
        b.PlayAnim(name, speed, loop, mix, moveplay, interrupt, changenormal, stopend);
      })
      .Method("PlayAnim", [](B& b, std::string name, float speed, bool loop, bool mix, bool moveplay, bool interrupt,
                             bool changenormal, bool cross, bool stopend) {
        b.PlayAnim(name, speed, loop, mix, moveplay, interrupt, changenormal, cross, stopend);
      })
      .Method("Alive", &B::Alive)
      .Method("OnHide", &B::OnHide)
      .Method("OnShow", &B::OnShow)
      .Method("Dead", &B::Dead)
      .Method("OnDead", &B::OnDead)
      .Method("OnLoadDead", &B::OnLoadDead)
      .Method("UseLockSkill", [](B& b, engine::Component* target) { b.UseLockSkill(dynamic_cast<AnimatedRole*>(target)); })
      .Method("IsMoveLock", &B::IsMoveLock)
      .Method("GetAnimationName",
              [](B& b, int32_t type) { return b.GetAnimationName(static_cast<AnimationNameEnum>(type)); });
}
