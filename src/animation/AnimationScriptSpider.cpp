/*
 * Runs a small state machine that moves a role up and down between pauses and draws its thread.
 * OnStart either places the role at a random height and pauses, or plays the spit and then climbs.
 * The Begin methods set a state with its start or end times, and Update compares these with the
 * current time to move the role and choose the next state. OnEnd only starts the final slide, so
 * Update must keep running until the slide is over and the role removes the script. The thread
 * object is borrowed through the effect port and given back by OnDestroyRes.
 */
#include "animation/AnimationScriptSpider.h"

#include <algorithm>
#include <memory>

#include "animation/AnimatedRole.h"
#include "animation/AnimationModule.h"
#include "animation/AnimationPorts.h"
#include "animation/RoleObjectAnimationLayer.h"
#include "core/ConstDefine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/sys/Random.h"
#include "walkmap/BattleMapSupport.h"

using engine::Vector3;

namespace {

constexpr int32_t kStand = static_cast<int32_t>(RoleObjectAnimationLayer::Stand);
constexpr int32_t kAnim = static_cast<int32_t>(RoleObjectAnimationLayer::Anim);
constexpr float kCrossFade = 0.2f;
constexpr const char* kHangClip = "paqiang_stand";
constexpr const char* kSpitClip = "tusi";
constexpr const char* kUpClip = "paqiang";
constexpr const char* kDownClip = "paqiang_xiahua";
// The thread hangs from this high above the ground; the spit shoots it up from 0.5 above the
// ground between 0.5 s and 1 s after the spit starts.
constexpr float kThreadTop = 15;
constexpr float kThreadFoot = 0.5f;
constexpr float kSpitDelay = 0.5f;
constexpr float kSpitRise = 2;
// The final slide to the ground takes this long.
constexpr float kSlideSeconds = 0.8f;

float Now() { return engine::Time::time(); }

}  // namespace

// Gives 0 without a role, the same as standing on the ground point.
float AnimationScriptSpider::Height() const {
  AnimatedRole* role = roleObject();
  return role ? role->RoleComponent().transform()->position().y - GroundPosition.y : 0;
}

void AnimationScriptSpider::OnStart(bool create) {
  AnimatedRole* role = roleObject();
  if (!role) return;
  ChestBone = role->FindBone("chest");
  // Must be cleared before the thread is requested: the default effect port delivers it during the
  // call, and OnThreadArrived drops an arrival while this flag is set.
  isDestroy = false;
  // A reused spider starts afresh: an earlier state's end must not remove it after its first climb.
  IsEnd = false;
  if (!isLoad) {
    isLoad = true;
    // The thread may arrive after this component is gone, so the callback holds a reference that
    // it can test instead of a bare this pointer.
    engine::Ref<AnimationScriptSpider> self(this);
    AnimationPorts::Effects().LoadEffect(ResPath, [self](engine::GameObject* effect) {
      if (AnimationScriptSpider* spider = self.get()) spider->OnThreadArrived(effect);
    });
  }
  engine::Transform* t = role->RoleComponent().transform();
  const std::shared_ptr<BattleMapSupport>& map = BattleMapSupport::Instance();
  // Without a battle map the role's own position counts as the ground, so heights are then
  // measured from where the state began.
  GroundPosition = map ? map->GetHeight(t->position()) : t->position();
  if (create) {
    t->set_position(GroundPosition + Vector3::up() * engine::Random::Range(0.0f, MaxHeight));
    BeginStand();
  } else {
    BeginTusi();
  }
}

// A null or late arrival leaves LineGo and Line unset. The spider still climbs then, and
// UpdateLine draws nothing.
void AnimationScriptSpider::OnThreadArrived(engine::GameObject* effect) {
  if (!effect || isDestroy) return;
  LineGo = effect;
  effect->SetActive(true);
  engine::Transform* first = effect->transform()->childCount() > 0 ? effect->transform()->GetChild(0) : nullptr;
  if (!first) return;
  Line = first->gameObject()->GetComponent<engine::LineRenderer>();
  first->gameObject()->set_layer(ConstDefine::Layer::EffectBlend);
}

void AnimationScriptSpider::OnEnd() { BeginEnd(); }

// Can run more than once, as the role may call it before OnDestroy does. isLoad lets only the
// first call give the effect back, and clearing it lets a later OnStart borrow a new one. LineGo
// is null here if the thread never arrived.
void AnimationScriptSpider::OnDestroyRes() {
  if (isLoad) AnimationPorts::Effects().DeleteEffect(ResPath, LineGo.get());
  LineGo = nullptr;
  Line = nullptr;
  isLoad = false;
  isDestroy = true;
}

// --- Sub-states ------------------------------------------------------------------------------

void AnimationScriptSpider::BeginStand() {
  state = State::Stand;
  StateEndTime = Now() + engine::Random::Range(StandTime.x, StandTime.y);
  if (AnimatedRole* role = roleObject()) {
    role->SetMonsterPoseClip(kHangClip);
    role->PlayStandAnimation();
  }
}

void AnimationScriptSpider::BeginTusi() {
  state = State::Begin;
  StateStartTime = Now();
  AnimatedRole* role = roleObject();
  // The spit lasts as long as its clip. Without a role the length counts as 0.
  StateEndTime = StateStartTime + (role ? role->GetAnimLength(kSpitClip) : 0);
  if (role) role->PlayAnim(kSpitClip, 1, kAnim, engine::WrapMode::Once, true, kCrossFade);
}

void AnimationScriptSpider::PlayClimb(const char* clip) {
  if (AnimatedRole* role = roleObject()) role->PlayAnim(clip, 1, kStand, engine::WrapMode::Loop, true, kCrossFade);
}

void AnimationScriptSpider::BeginUp() {
  state = State::Up;
  PlayClimb(kUpClip);
  const float h = Height();
  // The climb is cut off at MaxHeight, and the time follows from the distance left. From height
  // 6.5 with a draw of 3, the target is min(9.5, 8) = 8 and the climb takes 1.5 / 1 = 1.5 seconds.
  const float target = std::min(h + engine::Random::Range(UpLenght.x, UpLenght.y), MaxHeight);
  if (AnimatedRole* role = roleObject()) StartPosition = role->RoleComponent().transform()->position();
  EndPosition = GroundPosition + Vector3::up() * target;
  StateStartTime = Now();
  StateEndTime = StateStartTime + (target - h) / UpSpeed;
}

void AnimationScriptSpider::BeginDown() {
  state = State::Down;
  PlayClimb(kDownClip);
  const float h = Height();
  // The descent stops at the ground. From height 4 with a draw of 5, the target is max(-1, 0) = 0
  // and the way down takes 4 / 2 = 2 seconds.
  const float target = std::max(h - engine::Random::Range(DownLength.x, DownLength.y), 0.0f);
  if (AnimatedRole* role = roleObject()) StartPosition = role->RoleComponent().transform()->position();
  EndPosition = GroundPosition + Vector3::up() * target;
  StateStartTime = Now();
  StateEndTime = StateStartTime + (h - target) / DownSpeed;
}

// Reuses the Down state, with IsEnd telling Update to remove the script on arrival instead of
// pausing again. The slide takes the same time from any height, so it ignores DownSpeed.
void AnimationScriptSpider::BeginEnd() {
  IsEnd = true;
  state = State::Down;
  PlayClimb(kDownClip);
  AnimatedRole* role = roleObject();
  if (role) StartPosition = role->RoleComponent().transform()->position();
  EndPosition = GroundPosition;
  StateStartTime = Now();
  StateEndTime = StateStartTime + kSlideSeconds;
  if (role) role->SetMonsterPoseClip("");
}

// --- Each frame ------------------------------------------------------------------------------

// The move ends exactly on its end point: the last frame of a climb or descent puts the role there
// before the next sub-state begins.
bool AnimationScriptSpider::StepAlong(float now) {
  // A span of zero or less would make the division meaningless, so the role goes straight to the
  // end point. For a move from second 10 to 12, second 10.5 gives k = 0.25, and second 12.3 is
  // clamped to 1 and reports arrival.
  const float span = StateEndTime - StateStartTime;
  const float k = span > 0 ? std::clamp((now - StateStartTime) / span, 0.0f, 1.0f) : 1.0f;
  if (AnimatedRole* role = roleObject())
    role->RoleComponent().transform()->set_position(Vector3::LerpUnclamped(StartPosition, EndPosition, k));
  return now > StateEndTime;
}

void AnimationScriptSpider::Update() {
  AnimatedRole* role = roleObject();
  // The end times are absolute, so they keep running out while the role is hidden or loading. A
  // move that expired meanwhile jumps to its end point on the next update.
  if (!role || !role->IsShowRole() || !role->IsLoadFinished()) return;
  const float now = Now();
  switch (state) {
    case State::Up:
    case State::Down:
      if (!StepAlong(now)) break;
      if (IsEnd) {
        // The role destroys this component and stands again.
        role->RemoveAnimationScript();
        // Leaves the method at once, because the component must not be used after its removal; a
        // break would go on to UpdateLine.
        return;
      }
      BeginStand();
      break;
    case State::Stand:
      if (now > StateEndTime) {
        const float h = Height();
        const bool coin = engine::Random::Range(0, 2) == 1;
        // Below height 1 the spider climbs, and within 1 of MaxHeight it descends. In between,
        // from 1 to 7 with the default of 8, the coin decides.
        if (h >= 1 && (h > MaxHeight - 1 || coin)) BeginDown();
        else BeginUp();
      }
      break;
    case State::Begin:
      if (now > StateEndTime) BeginUp();
      break;
  }
  UpdateLine(now);
}

// Runs after the move, so the lower end of the thread follows the chest's position in this frame.
// Without a line or a chest bone there is nothing to draw.
void AnimationScriptSpider::UpdateLine(float now) {
  engine::LineRenderer* line = Line.get();
  engine::Transform* chest = ChestBone.get();
  if (!line || !chest) return;
  Vector3 top = GroundPosition + Vector3::up() * kThreadTop;
  if (state == State::Begin) {
    // With the spit started at second 10, k stays 0 until 10.5 and is (10.75 - 0.5 - 10) * 2 = 0.5
    // at 10.75. The top is then halfway between 0.5 and 15, at 7.75 above the ground.
    const float k = std::clamp((now - kSpitDelay - StateStartTime) * kSpitRise, 0.0f, 1.0f);
    top = Vector3::LerpUnclamped(GroundPosition + Vector3::up() * kThreadFoot, top, k);
  }
  if (line->positionCount() != 2) line->set_positionCount(2);
  line->SetPosition(0, top);
  line->SetPosition(1, chest->position());
}

void ReflectAnimationScripts() {
  using B = AnimationScriptBase;
  using S = AnimationScriptSpider;
  using St = S::State;
  // The three methods are virtual, so calling them through these base declarations reaches the
  // spider's overrides.
  engine::Reflect<B>()
      .Static("GetScript", &B::GetScript)
      .Method("OnStart", &B::OnStart)
      .Method("OnEnd", &B::OnEnd)
      .Method("OnDestroyRes", &B::OnDestroyRes);
  engine::Reflect<S>()
      .Enum<St>("State", {{"Stand", St::Stand}, {"Up", St::Up}, {"Down", St::Down}, {"Begin", St::Begin}})
      .Field("UpSpeed", &S::UpSpeed)
      .Field("DownSpeed", &S::DownSpeed)
      .Field("MaxHeight", &S::MaxHeight)
      .Field("UpLenght", &S::UpLenght)
      .Field("DownLength", &S::DownLength)
      .Field("StandTime", &S::StandTime)
      .Field("GroundPosition", &S::GroundPosition)
      .Field("StartPosition", &S::StartPosition)
      .Field("EndPosition", &S::EndPosition)
      .Field("StateStartTime", &S::StateStartTime)
      .Field("StateEndTime", &S::StateEndTime)
      .Field("state", &S::state)
      .Field("IsEnd", &S::IsEnd)
      .Field("isLoad", &S::isLoad, engine::LuaRead)
      .Field("isDestroy", &S::isDestroy, engine::LuaRead)
      .Field("ResPath", &S::ResPath)
      .Method("BeginStand", &S::BeginStand)
      .Method("BeginTusi", &S::BeginTusi)
      .Method("BeginUp", &S::BeginUp)
      .Method("BeginDown", &S::BeginDown)
      .Method("BeginEnd", &S::BeginEnd);
}
