// The events that join the attacker and the target: a pooled effect flown as a projectile that
// plays the action's hit where it lands, and line renderers stretched between two bones.
#include <cmath>

#include "core/ConstDefine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Renderer.h"
#include "presentation/EffectManager.h"
#include "presentation/FireBall.h"
#include "presentation/LineEffect.h"
#include "roles/BaseObjectTab.h"
#include "roles/RoleObject.h"
#include "skills/SkillActionConfig.h"
#include "skills/SkillActionEvents.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using Loading = BaseObject::LoadingType;

// Loaded needs a finished load, while Present also accepts a role that is still loading.
bool Loaded(const RoleObject* role) { return role && role->IsLoading == Loading::Finish; }
bool Present(const RoleObject* role) { return role && role->IsLoading != Loading::None; }
bool HasBones(const RoleObject* role) { return role && !role->GetBoneDic().empty(); }

float ArguOr(const SkillActionEventArgumentTab* arg, float otherwise) { return arg ? arg->GetFloat() : otherwise; }

// The default flight speed, in units a second, and the slowest one that still arrives.
constexpr float kDefaultSpeed = 15;
constexpr float kMinSpeed = 0.0001f;
// A launch direction shorter than this keeps the instance's rotation.
constexpr float kMinDirection = 0.001f;
// The default spacing of a line's points, also taken for a spacing below the closest one.
constexpr float kDefaultLineSpacing = 10;
constexpr float kMinLineSpacing = 0.1f;

// What a launch needs of its event, kept by the request: the instance may arrive after the action.
struct FireBallLaunch {
  std::shared_ptr<const SkillActionTab> row;  // keeps the event row alive
  const SkillActionEventTab* tab = nullptr;
  engine::Ref<RoleObject> attacker, target;
  Vector3 position{0, 0, 0};
  int32_t channel = 0;
  bool forced = false;
  int32_t count = -1;
};

// Hands the delivered instance to a projectile, or hides it and gives it back when the roles,
// the channel, the ends or the speed refuse the launch.
void Launch(const FireBallLaunch& launch, GameObject* obj) {
  const SkillActionEventTab& e = *launch.tab;
  const SkillActionEventArguments& args = e.EventArgumentTabs;
  if (!obj) {
    // The pool counted a use for the delivery that brought nothing.
    SkillEffectGates::GiveBack(e.ResPath, nullptr);
    return;
  }
  // Done before the checks below, so a refused instance has been through it as well.
  SkillEffectGates::ApplyQuality(*obj);
  RoleObject* att = launch.attacker.get();
  RoleObject* target = launch.target.get();
  // With this argument the flight goes to the action's position, and no target role is needed.
  const bool toPosition = args.Has("position");
  GameObject* marker = nullptr;
  // Takes the marker by reference, so a refusal after its creation destroys it, and an earlier one
  // finds null.
  const auto refuse = [&] {
    if (marker) engine::Object::Destroy(marker);
    SkillEffectGates::GiveBack(e.ResPath, obj);
  };
  // From here on the attacker is not null, and neither is the target unless the flight goes to a
  // position. The code below relies on both.
  if (!Present(att) || (!toPosition && !Present(target))) return refuse();
  if (const SkillActionEventArgumentTab* index = args.Find("index");
      index && static_cast<int32_t>(index->GetFloat()) != launch.channel)
    return refuse();

  engine::Transform* t = obj->transform();
  if (!args.Has("dontscale")) {
    // A row scale of 1.5 and a RoleScale of 2 give 3 on every axis; without a role row the scale
    // is 1.
    const float s = att->RoleTab ? att->RoleTab->Scale * att->RoleScale() : 1;
    t->set_localScale(Vector3(1, 1, 1) * s);
  }
  const SkillActionEventArgumentTab* bone = args.Find("bone");
  // No bone argument means the role's own transform. A named bone that is not found gives null and
  // refuses the launch below.
  engine::Transform* start = bone ? att->FindBone(bone->Text) : att->transform();
  engine::Transform* end = nullptr;
  if (toPosition) {
    if (start) {
      // The flight's target point; the projectile destroys it when it ends.
      marker = GameObject::Create("fireball_target");
      marker->transform()->set_position(launch.position);
      end = marker->transform();
    }
  } else {
    const SkillActionEventArgumentTab* targetBone = args.Find("targetbone");
    end = targetBone ? target->FindBone(targetBone->Text) : target->transform();
  }
  if (!start || !end) return refuse();

  const bool reverse = args.Has("reverse");
  Vector3 d = end->position() - start->position();
  t->set_position(start->position());
  // A reversed flight starts at the far end, so both the facing and the starting point change.
  if (reverse) {
    d = -d;
    t->set_position(end->position());
  }
  // The squared length is compared, so the rotation is kept when the ends are closer than about
  // 0.032 units.
  if (d.sqrMagnitude() > kMinDirection) t->set_forward(d.normalized());
  if (args.Has("bindline")) {
    // Pooled instances may already carry the component from an earlier flight, so it is looked up
    // before one is added.
    auto* binder = obj->GetComponent<LineRenderBinder>();
    if (!binder) binder = obj->AddComponent<LineRenderBinder>();
    binder->StartPoint = start;
    // The line runs from the start bone to the flying instance itself, not to the target.
    binder->EndPoint = t;
  }
  const SkillActionEventArgumentTab* speedArg = args.Find("speed");
  const float speed = ArguOr(speedArg, kDefaultSpeed);
  // Must come before the division below. The negated test also refuses a NaN, and a bad speed
  // refuses the launch even when a flytime is given.
  if (speedArg && !(speed >= kMinSpeed)) return refuse();
  // The flight time comes from the level distance between the roles' roots, not between the bones.
  // An offset of (3, 5, 4) counts as 5 units, which takes a third of a second at the default speed
  // of 15.
  Vector3 flat = (toPosition ? end->position() : target->transform()->position()) - att->transform()->position();
  flat.y = 0;
  const SkillActionEventArgumentTab* flytime = args.Find("flytime");
  const float flight = flytime ? flytime->GetFloat() : flat.magnitude() / speed;
  float stay = 0;
  // An explicit stay wins. Otherwise allstay is the total time, flight included: 2 seconds with a
  // flight of 0.5 leaves a stay of 1.5.
  if (const SkillActionEventArgumentTab* s = args.Find("stay")) stay = s->GetFloat();
  else if (const SkillActionEventArgumentTab* all = args.Find("allstay")) stay = all->GetFloat() - flight;

  // Counted only after the last possible refusal, so a refused launch has nothing to uncount.
  SkillEffectGates::Count(args, *obj, launch.forced, true);
  auto* ball = obj->GetComponent<FireBall>();
  if (!ball) ball = obj->AddComponent<FireBall>();
  // In reverse the projectile returns to the start, and the two roles swap sides for the hit.
  engine::Transform* flyTo = reverse ? start : end;
  RoleObject* hitBy = reverse ? target : att;
  RoleObject* hitOn = reverse ? att : target;
  ball->Init(flight, stay, flyTo, hitBy, hitOn, launch.row, args.Has("nohit"), args.Has("add"), toPosition,
             args.Has("grab"), launch.forced, !args.Has("blend"), e.ResPath, launch.count);
  const SkillActionEventArgumentTab* radius = args.Find("radius");
  const SkillActionEventArgumentTab* angle = args.Find("angle");
  // Radius and angle work only as a pair; with one of them missing no curve is set.
  if (radius && angle) ball->InitCurve(radius->GetFloat(), angle->GetFloat());
  ++SkillActionStats::Current().effectsShown;
  ++SkillActionStats::Current().fireBallsLaunched;
}

}  // namespace

// ---- PlayFireBallEffect ----

void SkillActionEventPlayFireBallEffect::OnStart() {
  // Set before any check, because the action calls OnStart again each frame while this is false. A
  // refused event is thus refused for good.
  IsStart = true;
  if (!SkillEffectGates::RandomAllows(*this)) return;
  forceLoad = Has("force") || IsForceLoadResourceByMainPlayer() || IsForceLoadResourceByBoss();
  const bool toPosition = Has("position");
  // A flight to a position does not wait for the attacker to finish loading, but it still respects
  // the effect cap.
  if (!forceLoad && (!SkillEffectGates::BelowCap() || (!toPosition && !Loaded(Attacker())))) return;
  if (!SkillEffectGates::SideAllows(*this)) return;
  // Only the role that the flight cannot do without is checked here. Launch checks the roles
  // again, as they may change before the instance arrives.
  if (!(toPosition ? Attacker() : Target())) return;
  FireBallLaunch launch{parentAction->ActionTab, EventTab,   parentAction->AttackRole, parentAction->TargetRole,
                        parentAction->Position,  parentAction->ChannelIndex, forceLoad, LoadCount};
  // The launch needs nothing of the event: a template still loading flies once it comes.
  SkillEffectGates::Request(EventTab->ResPath, [launch](GameObject* obj) { Launch(launch, obj); });
}

// ---- Line ----

void SkillActionEventPlayLineEffect::OnStart() {
  IsStart = true;
  if (isEnd) return;
  forceLoad = Has("force") || IsForceLoadResourceByMainPlayer() || IsForceLoadResourceByBoss();
  if (!forceLoad && (!Loaded(Attacker()) || !SkillEffectGates::BelowCap())) return;
  // Leaving before isLoad is set means that the end has no use to give back.
  if (!EffectManager::Instance.get()) return;
  isLoad = true;
  // The callback works on this event, unlike the fire-ball's, which copies all it needs, so alive_
  // goes along with the request.
  SkillEffectGates::Request(EventTab->ResPath, alive_, [this](GameObject* obj) {
    // Noted even for a null delivery, since the end then has to return the use.
    loan_.delivered = true;
    OnEffectLoad(obj);
  });
}

void SkillActionEventPlayLineEffect::OnEffectLoad(GameObject* obj) {
  if (!obj) return;  // the end gives the use back
  if (isEnd) {
    SkillEffectGates::GiveBack(EventTab->ResPath, obj);
    return;
  }
  if (!Present(Attacker()) || !Present(Target())) {
    // Marked before giving back, so OnEnd does not return the same use a second time. With
    // isLoadEnd still false, nothing is uncounted either.
    loan_.given = true;
    SkillEffectGates::GiveBack(EventTab->ResPath, obj);
    return;
  }
  go = obj;
  obj->SetActive(true);
  // Pairs the Count below with the Uncount in OnEnd.
  isLoadEnd = true;
  ++SkillActionStats::Current().effectsShown;
  SkillEffectGates::Count(EventTab->EventArgumentTabs, *obj, forceLoad, false);
  BuildLine();
}

// Sets each descendant's own active flag too, so children that were switched off separately come
// on with the root.
void SkillActionEventPlayLineEffect::SetObjectActive(GameObject* obj, bool bstate) {
  if (!obj) return;
  obj->SetActive(bstate);
  engine::Transform* t = obj->transform();
  for (int32_t i = 0; i < t->childCount(); ++i) SetObjectActive(t->GetChild(i)->gameObject(), bstate);
}

// Can run again for the same instance: Update calls it each time the bones come back. It does
// nothing until both roles have bones.
void SkillActionEventPlayLineEffect::BuildLine() {
  GameObject* obj = go.get();
  RoleObject* att = Attacker();
  RoleObject* target = Target();
  if (!obj || !HasBones(att) || !HasBones(target)) return;
  const SkillActionEventArgumentTab* bone = Arg("bone");
  const SkillActionEventArgumentTab* targetBone = Arg("targetbone");
  const std::string startName = bone ? bone->Text : std::string();
  const std::string endName = targetBone ? targetBone->Text : std::string();
  const SkillActionEventArgumentTab* startOffsetArg = Arg("startoffset");
  const SkillActionEventArgumentTab* endOffsetArg = Arg("targetoffset");
  const Vector3 startOffset = startOffsetArg ? startOffsetArg->GetVector3() : Vector3(0, 0, 0);
  const Vector3 endOffset = endOffsetArg ? endOffsetArg->GetVector3() : Vector3(0, 0, 0);
  // Null when no bone is named or the name is not found; the lines then end at the action's
  // position.
  engine::Transform* endBone = endName.empty() ? nullptr : target->FindBone(endName);

  engine::Transform* t = obj->transform();
  // Joins the attacker without keeping the world placement. The resets below then put the instance
  // exactly on the attacker's origin and rotation.
  t->SetParent(att->transform(), false);
  t->set_localPosition(Vector3(0, 0, 0));
  t->set_localScale(Vector3(1, 1, 1));
  t->set_localRotation(engine::Quaternion::identity());
  SetObjectActive(obj, true);

  float spacing = ArguOr(Arg("len"), kDefaultLineSpacing);
  // Too small a value falls back to the default, not to the minimum: a len of 0.05 gives 10. The
  // negated test catches a NaN as well.
  if (!(spacing >= kMinLineSpacing)) spacing = kDefaultLineSpacing;
  // The renderers are gathered on the first build only, so a rebuild does not list them twice.
  if (!linesCollected_) {
    linesCollected_ = true;
    for (engine::LineRenderer* line : obj->GetComponentsInChildren<engine::LineRenderer>(true))
      m_LineRender.emplace_back(line);
  }
  for (const engine::Ref<engine::LineRenderer>& ref : m_LineRender) {
    engine::LineRenderer* line = ref.get();
    // A renderer destroyed since the first build is skipped.
    if (!line) continue;
    GameObject* holder = line->gameObject();
    auto* effect = holder->GetComponent<LineEffect>();
    if (!effect) effect = holder->AddComponent<LineEffect>();
    if (endBone) effect->InitTranform(line, startName, startOffset, endName, endOffset, spacing, att, target);
    else effect->InitPosition(line, startName, startOffset, parentAction->Position, endOffset, spacing, att, target);
    holder->SetActive(true);
  }
}

// Follows the roles' bones: the line is hidden while either role has none, and is rebuilt before
// it is shown again.
void SkillActionEventPlayLineEffect::Update() {
  GameObject* obj = go.get();
  RoleObject* att = Attacker();
  RoleObject* target = Target();
  if (isEnd || !obj || !Present(att) || !Present(target)) return;
  // Compared with the id stored when the action was played.
  if (target->UserId != parentAction->TargetRoleUserId) {
    // The role object now stands for another role.
    OnEnd();
    return;
  }
  const bool bones = HasBones(att) && HasBones(target);
  if (isShow && !bones) {
    SetObjectActive(obj, false);
    isShow = false;
  } else if (!isShow && bones) {
    BuildLine();
    SetObjectActive(obj, true);
    isShow = true;
  }
}

void SkillActionEventPlayLineEffect::OnEnd() {
  // The end can come twice, once from Update when the role changes and again from the action
  // itself. Only the first does anything.
  if (isEnd) return;
  isEnd = true;
  // A load still in flight gives its use back when it arrives.
  if (isLoad && loan_.Owed()) SkillEffectGates::GiveBack(EventTab->ResPath, go.get());
  // Uses the forceLoad value that was passed to Count, and runs only if that call was made.
  if (isLoadEnd) SkillEffectGates::Uncount(EventTab->EventArgumentTabs, forceLoad, false);
  // The LineEffect components stay on the instance after it is given back, so their data must be
  // cleared here.
  for (const engine::Ref<engine::LineRenderer>& ref : m_LineRender)
    if (engine::LineRenderer* line = ref.get())
      if (auto* effect = line->gameObject()->GetComponent<LineEffect>()) effect->ClearData();
}
