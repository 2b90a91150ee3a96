// The effect events: pooled effects placed or bound on the roles, extra role models on a bone,
// and the scripts' screen effects.
#include <cmath>

#include "core/ConstDefine.h"
#include "core/LuaClient.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "presentation/EffectManager.h"
#include "presentation/SystemSetting.h"
#include "roles/BaseObjectTab.h"
#include "roles/RoleModelConfig.h"
#include "roles/RoleObject.h"
#include "roles/RolesPorts.h"
#include "skills/SkillActionConfig.h"
#include "skills/SkillActionEvents.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using Loading = BaseObject::LoadingType;
using Time = SkillActionEventTime;

// Stricter than Present: the role must have finished loading, while Present also accepts one that
// is still at it.
bool Loaded(const RoleObject* role) { return role && role->IsLoading == Loading::Finish; }
bool Present(const RoleObject* role) { return role && role->IsLoading != Loading::None; }

// x along the role's right, y along its up, z along its forward.
Vector3 Along(const RoleObject& role, Vector3 offset) {
  // The offset turns with the role but is not multiplied by its scale.
  const engine::Transform* t = role.transform();
  return t->right() * offset.x + t->up() * offset.y + t->forward() * offset.z;
}

}  // namespace

// ---- shared gates and counts ----

bool SkillEffectGates::RandomAllows(const SkillActionEvent& event) {
  // An event without the argument passes, and so does one whose pattern cannot be read.
  const SkillActionEventArgumentTab* random = event.EventTab->EventArgumentTabs.Find("random");
  return !random || SkillSoundGates::RandomAllows(random->Text, event.parentAction->RandomIndex);
}

// An event with both "friend" and "enemy" is refused on either side.
bool SkillEffectGates::SideAllows(const SkillActionEvent& event) {
  const SkillActionEventArguments& args = event.EventTab->EventArgumentTabs;
  if (args.Has("friend") && event.parentAction->IsEnemy) return false;
  if (args.Has("enemy") && !event.parentAction->IsEnemy) return false;
  return true;
}

// Strictly below: with a cap of 20 the twentieth effect is let in at a count of 19 and the next is
// refused. Without an effect manager the answer is no.
bool SkillEffectGates::BelowCap() {
  EffectManager* pool = EffectManager::Instance.get();
  return pool && pool->GetEffectCount() < SystemSetting::GetCurEffectCount();
}

void SkillEffectGates::ApplyQuality(engine::GameObject& instance) {
  engine::Transform* high = instance.transform()->Find("h");
  engine::Transform* low = instance.transform()->Find("l");
  // Only an instance that has both variants is switched; one with a single variant or none stays
  // as it was made.
  if (!high || !low) return;
  const bool good = RolesPorts::Settings().EffectQualityHigh();
  high->gameObject()->SetActive(good);
  low->gameObject()->SetActive(!good);
}

// Takes an instance into the manager's counters and sets its layer. Uncount must later get the
// same arguments and flags, or the counters drift.
void SkillEffectGates::Count(const SkillActionEventArguments& args, engine::GameObject& instance, bool forced,
                             bool grab) {
  EffectManager* pool = EffectManager::Instance.get();
  // Forced effects stay out of the count that BelowCap reads, so they take no place from ordinary
  // ones.
  if (pool && !forced) pool->AddEffect();
  if (pool && grab && args.Has("grab")) pool->AddGrabEffect();
  if (args.Has("blend")) {
    SkillActionEvent::SetLayer(&instance, ConstDefine::Layer::EffectBlend);
  } else {
    SkillActionEvent::SetLayer(&instance, ConstDefine::Layer::Effect);
    // Bloom is counted just for effects without "blend", and Uncount tests the same condition.
    if (pool) pool->AddBloomEffect();
  }
}

void SkillEffectGates::Uncount(const SkillActionEventArguments& args, bool forced, bool grab) {
  EffectManager* pool = EffectManager::Instance.get();
  if (!pool) return;
  if (!forced) pool->RemoveEffect();
  if (!args.Has("blend")) pool->RemoveBloomEffect();
  if (grab && args.Has("grab")) pool->RemoveGrabEffect();
}

// Without a manager nothing is requested and `deliver` is not called. An asset that is no game
// object reaches it as null.
void SkillEffectGates::Request(const std::string& path, std::function<void(engine::GameObject*)> deliver) {
  EffectManager* pool = EffectManager::Instance.get();
  if (!pool) return;
  ++SkillActionStats::Current().effectsRequested;
  pool->LoadEffect(path, engine::Variant(),
                   AsyncLoadCallBack([deliver = std::move(deliver)](engine::Variant, engine::Object* asset) {
                     deliver(dynamic_cast<engine::GameObject*>(asset));
                   }));
}

// For callers whose `deliver` uses their own members: it runs only while `alive` still has an
// owner; otherwise the arrival goes straight back to the pool.
void SkillEffectGates::Request(const std::string& path, const std::shared_ptr<void>& alive,
                               std::function<void(engine::GameObject*)> deliver) {
  Request(path, [path, alive = std::weak_ptr<void>(alive), deliver = std::move(deliver)](engine::GameObject* obj) {
    if (alive.expired()) GiveBack(path, obj);
    else deliver(obj);
  });
}

// Ends one use of the path. Callers also come here with a null instance, when the load brought
// nothing.
void SkillEffectGates::GiveBack(const std::string& path, engine::GameObject* instance) {
  EffectManager* pool = EffectManager::Instance.get();
  if (!pool) return;
  ++SkillActionStats::Current().effectsReturned;
  // The pool hides the instance as it takes it back.
  pool->DeleteEffect(path, instance);
}

// ---- PlayEffect ----

void SkillActionEventPlayEffect::OnStart() {
  IsStart = true;
  if (isEnd) return;
  if (!SkillEffectGates::RandomAllows(*this)) return;
  // Kept in a member because OnEnd must uncount with the value that was used for counting.
  forceLoad = Has("force") || IsForceLoadResourceByMainPlayer() || IsForceLoadResourceByBoss();
  const bool clientTarget = EventTab->EventTarget == Time::ClientSkillTarget;
  RoleObject* target = Target();
  if (!HasPlace()) {
    // Without a place of its own the effect needs a fully loaded target. Having no target at all
    // is accepted for ClientSkillTarget only, since that effect does not stand on a role.
    if (target ? !Loaded(target) : !clientTarget) return;
  }
  if (!forceLoad && !SkillEffectGates::BelowCap()) return;
  if (!SkillEffectGates::SideAllows(*this)) return;
  // Request would return without a load here, and `isLoad` would then make OnEnd give back a use
  // that was not taken.
  if (!EffectManager::Instance.get()) return;
  isLoad = true;
  SkillEffectGates::Request(EventTab->ResPath, alive_, [this, clientTarget](engine::GameObject* obj) {
    // Marked before either handler runs, so that OnEnd can tell an arrived load from one in
    // flight.
    loan_.delivered = true;
    if (clientTarget) OnEffectPositionHitLoad(obj);
    else OnEffectLoad(obj);
  });
}

void SkillActionEventPlayEffect::Refuse(engine::GameObject* obj) {
  // A null delivery leaves the use to the end; an instance not kept goes back at once.
  if (!obj) return;
  // Recorded so that OnEnd does not return the same instance a second time.
  loan_.given = true;
  SkillEffectGates::GiveBack(EventTab->ResPath, obj);
}

// Takes the instance over. `go` must be set before BuffCountChange, which reads it, and
// `isLoadEnd` tells OnEnd that there is a count to undo.
void SkillActionEventPlayEffect::Accept(engine::GameObject& obj) {
  go = &obj;
  isLoadEnd = true;
  SkillEffectGates::ApplyQuality(obj);
  ++SkillActionStats::Current().effectsShown;
  SkillEffectGates::Count(EventTab->EventArgumentTabs, obj, forceLoad, true);
  BuffCountChange(parentAction->BuffCount);
}

void SkillActionEventPlayEffect::OnEffectLoad(engine::GameObject* obj) {
  if (!obj || isEnd) {
    // OnEnd left this use to the arrival, so it is given back even when the object is null. A null
    // object before the end is left for OnEnd.
    if (isEnd) SkillEffectGates::GiveBack(EventTab->ResPath, obj);
    return;
  }
  RoleObject* att = Attacker();
  RoleObject* target = Target();
  const bool place = HasPlace();
  // The role states are tested again, since either role may have been unloaded while the effect
  // was loading.
  if (!Present(att) || (!place && !Present(target))) {
    Refuse(obj);
    return;
  }
  // Remembers the mount state this placement is based on; Update compares against it.
  if (Present(target)) isRide = target->IsRideHorse;
  Accept(*obj);
  engine::Transform* t = obj->transform();
  // The first matching argument decides, so "position" wins over "dirposition", "worldpos" and
  // "bind".
  if (Has("position")) {
    t->set_position(parentAction->Position);
    t->set_rotation(att->TargetRotation());
  } else if (Has("dirposition")) {
    const Vector3 d = (parentAction->Position - att->transform()->position()).normalized();
    const Quaternion look = Quaternion::LookRotation(d, Vector3::up());
    t->set_rotation(look);
    t->set_position(att->transform()->position());
    // The attacker is turned towards the point along with the effect, unless its row forbids
    // rotation. The target rotation is set too, so that both agree.
    if (att->RoleTab && !att->RoleTab->NoRotation) {
      att->transform()->set_rotation(look);
      att->set_TargetRotation(look);
    }
  } else if (Has("worldpos")) {
    t->set_position(parentAction->Position);
  } else if (Has("bind")) {
    BindEffect();
    if (Has("norotation")) RolesPorts::Settings().KeepRotation(*obj);
  } else {
    PlaceAtAnchor(*obj, *target);
  }
}

// Places the effect once in the world, without a parent, so it does not follow the target
// afterwards.
void SkillActionEventPlayEffect::PlaceAtAnchor(engine::GameObject& obj, RoleObject& target) {
  engine::Transform* t = obj.transform();
  t->SetParent(nullptr, true);
  const SkillActionEventArgumentTab* bone = Arg("bone");
  engine::Transform* anchor = bone ? target.FindBone(bone->Text) : target.transform();
  const SkillActionEventArgumentTab* offset = Arg("offset");
  const Vector3 shift = offset ? Along(target, offset->GetVector3()) : Vector3(0, 0, 0);
  // A bone that is not found leaves the effect where it was, without the offset.
  if (anchor) {
    t->set_position(anchor->position() + shift);
    t->set_rotation(anchor->rotation());
  }
  // Without a role row there is no scale to work with, so the effect is hidden; it stays counted
  // until OnEnd.
  if (!target.RoleTab) {
    obj.SetActive(false);
    return;
  }
  // Here "dontscale" wins outright and "scale" is not read.
  if (Has("dontscale")) {
    t->set_localScale(Vector3(1, 1, 1));
    return;
  }
  const SkillActionEventArgumentTab* scale = Arg("scale");
  const float s = scale ? scale->GetFloat() : 1;
  switch (EventTab->EventTarget) {
    case Time::SkillCast:
    case Time::SkillUse:
    case Time::BuffBegin:
    case Time::BuffEnd:
    case Time::SkillDelay:
    case Time::SkillChannelUse:
      // These timings follow the size of the body: Scale 2, RoleScale 1.5 and "scale" 1 give 3.
      // The others use the row's EffectScale in place of the first two.
      t->set_localScale(Vector3(1, 1, 1) * (target.RoleTab->Scale * target.RoleScale() * s));
      break;
    default: t->set_localScale(Vector3(1, 1, 1) * (target.RoleTab->EffectScale * s)); break;
  }
}

// Runs at the first placement and again from Update, so it sets parent, scale, position and
// rotation anew each time and adds nothing to earlier values.
void SkillActionEventPlayEffect::BindEffect() {
  engine::GameObject* obj = go.get();
  RoleObject* target = Target();
  if (!obj || !target) return;
  engine::Transform* t = obj->transform();
  engine::Transform* parent = nullptr;
  const SkillActionEventArgumentTab* ridebone = Arg("ridebone");
  const SkillActionEventArgumentTab* bone = Arg("bone");
  if (Has("dkenergy")) {
    // The energy bar of the target's head display; without one the parent stays.
    engine::Component* head = target->HeadNameObj.get();
    if (engine::Transform* bar = head ? RolesPorts::HeadNames().DkEnergyObj(*head) : nullptr) t->SetParent(bar, false);
  } else {
    // The ride bone counts only while the target is mounted; after it come the named bone, the
    // bone root and last the role itself.
    if (target->IsRideHorse && ridebone) parent = target->FindBone(ridebone->Text);
    else if (bone) parent = target->FindBone(bone->Text);
    else if (engine::Transform* root = target->BoneRootTransform.get()) parent = root;
    else parent = target->transform();
    t->SetParent(parent, false);
  }
  if (target->RoleTab) {
    const float S = target->RoleTab->Scale * target->RoleScale(), E = target->RoleTab->EffectScale;
    const SkillActionEventArgumentTab* scale = Arg("scale");
    const float s = scale ? scale->GetFloat() : 1;
    if (Has("dontscale")) {
      // Dividing by S cancels the scale of a parent sized by S: with S = 2 the local scale is 0.5
      // and the effect appears at 1. Unlike in PlaceAtAnchor, "scale" still applies.
      t->set_localScale(Vector3(1, 1, 1) / S * s);
    } else {
      switch (EventTab->EventTarget) {
        case Time::SkillCast:
        case Time::SkillUse:
        case Time::SkillChannel:
        case Time::SkillDelay:
        case Time::ChargeBegin:
        // No division here, so the effect grows and shrinks with its parent.
        case Time::ChargeEnd: t->set_localScale(Vector3(1, 1, 1) * s); break;
        // The role's scale is replaced by the effect scale: S = 2, E = 3 and s = 1 give a local
        // 1.5, which a parent scaled by 2 shows as 3.
        default: t->set_localScale(Vector3(1, 1, 1) / S * E * s); break;
      }
    }
  }
  const SkillActionEventArgumentTab* offset = Arg("offset");
  const Vector3 shift = offset ? Along(*target, offset->GetVector3()) : Vector3(0, 0, 0);
  // The offset is added in world space, after the scale is set and unaffected by it.
  if (engine::Transform* p = t->parent()) t->set_position(p->position() + shift);
  // Aligns the effect with its parent; it must precede the "hitdir" step, which overrides it with
  // a world rotation.
  t->set_localRotation(Quaternion::identity());
  const Time timing = EventTab->EventTarget;
  if (Has("hitdir") && (timing == Time::SkillHit || timing == Time::FireBallHit)) {
    RoleObject* att = Attacker();
    if (att) {
      const Vector3 d = (target->transform()->position() - att->transform()->position()).normalized();
      // Two roles on the same spot give no direction, and the aligned rotation then stays.
      if (d.sqrMagnitude() > 0.0001f) t->set_rotation(Quaternion::LookRotation(d, Vector3::up()));
    }
  }
}

void SkillActionEventPlayEffect::BuffCountChange(int32_t count) {
  engine::GameObject* obj = go.get();
  if (!obj || !Has("buffcount")) return;
  engine::Transform* t = obj->transform();
  // The children serve as a counter: with a count of 2 and four children the first two show and
  // the others are hidden; a count of 0 hides them all.
  for (int32_t i = 0; i < t->childCount(); ++i) t->GetChild(i)->gameObject()->SetActive(i < count);
}

void SkillActionEventPlayEffect::Update() {
  engine::GameObject* obj = go.get();
  RoleObject* target = Target();
  // Work is done only when the target has mounted or dismounted since the last placement, because
  // that changes which bone BindEffect picks.
  if (!obj || !Attacker() || !target || target->IsRideHorse == isRide) return;
  isRide = target->IsRideHorse;
  BindEffect();
}

// The variant for ClientSkillTarget: it asks for the attacker only and uses the action's position
// as it is on arrival.
void SkillActionEventPlayEffect::OnEffectPositionHitLoad(engine::GameObject* obj) {
  if (!obj || isEnd) {
    if (isEnd) SkillEffectGates::GiveBack(EventTab->ResPath, obj);
    return;
  }
  if (!Present(Attacker())) {
    Refuse(obj);
    return;
  }
  Accept(*obj);
  obj->transform()->set_position(parentAction->Position);
  obj->transform()->set_rotation(Quaternion::identity());
}

void SkillActionEventPlayEffect::OnEnd() {
  // A second call would give back and uncount twice.
  if (isEnd) return;
  isEnd = true;
  // A load still in flight gives its use back when it arrives (see OnStart).
  if (isLoad && loan_.Owed()) SkillEffectGates::GiveBack(EventTab->ResPath, go.get());
  // Only an instance that went through Accept was counted; a refused or missing one has nothing to
  // undo.
  if (isLoadEnd) SkillEffectGates::Uncount(EventTab->EventArgumentTabs, forceLoad, true);
}

// ---- PlayRoleEffect ----

void SkillActionEventPlayRoleEffect::OnStart() {
  IsStart = true;
  RoleObject* att = Attacker();
  if (!att) return;
  // Kept in a member so that OnEnd removes the same model; while it is null, OnEnd does nothing.
  RoleTab = RoleModelConfig::Instance().GetRoleTab(EventTab->ResPath);
  if (!RoleTab) return;
  const SkillActionEventArgumentTab* bone = Arg("bone");
  // Without a "bone" argument the role gets an empty bone name.
  att->AddExRole(RoleTab, bone ? bone->Text : std::string());
}

void SkillActionEventPlayRoleEffect::OnEnd() {
  if (!RoleTab) return;
  if (RoleObject* att = Attacker()) att->RemoveExRole(RoleTab);
}

// ---- PlayUIEffect ----

void SkillActionEventPlayUIEffect::OnStart() {
  IsStart = true;
  const SkillActionEventArgumentTab* resid = Arg("resid");
  if (!resid) return;
  // The value is read as a float and cut towards zero, so 12.9 becomes 12.
  iResID = static_cast<int32_t>(std::trunc(resid->GetFloat()));
  const RoleObject* att = Attacker();
  // A screen effect belongs to the main player's own actions; "allsee" also shows it for those of
  // other roles.
  if (!att || (!Has("allsee") && !att->IsMainPlayer)) return;
  if (LuaClient* lua = LuaClient::Instance.get()) lua->CallFunction("ShowUIEffect", iResID);
}
