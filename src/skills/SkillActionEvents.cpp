/*
 * Turns a row of a skill action's event table into an event object and carries out the animation,
 * camera, damage and model events. The factory picks the class from the row's type. OnStart then
 * reads the row's options through Has and Arg, acts on the attacker or target, and keeps in fields
 * what OnEnd needs to undo it. The camera effect and the bone binding also work in Update, as
 * their instance or bone may turn up after the start. Roles are looked up again at each call and
 * may be null, which skips the work.
 */
#include "skills/SkillActionEvents.h"

#include <cmath>

#include "animation/AnimationControllerBase.h"
#include "engine/anim/Animation.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "presentation/CameraShake.h"
#include "presentation/EffectManager.h"
#include "presentation/ImageEffectController.h"
#include "roles/RoleObject.h"
#include "skills/SkillActionConfig.h"

namespace {

// Gives all event classes one return type, so that each case of the factory's switch is a single
// call; T needs a constructor that takes the action and the row.
template <class T>
std::unique_ptr<SkillActionEvent> Make(SkillAction& action, const SkillActionEventTab& tab) {
  return std::make_unique<T>(action, tab);
}

// The cast yields null both when the role has no controller and when its controller is of another
// kind, so callers have to test the result.
AnimationControllerBase* ControllerOf(RoleObject& role) {
  return dynamic_cast<AnimationControllerBase*>(role.AnimationController.get());
}

// The local player takes part: the main player, its vehicle or one of its pets and summons.
bool InvolvesLocalPlayer(const RoleObject* role) {
  return role && (role->IsMainPlayer || role->IsSameBus() || role->IsMasterMainPlayer());
}

}  // namespace

std::unique_ptr<SkillActionEvent> MakeSkillActionEvent(SkillAction& action, const SkillActionEventTab& tab) {
  using T = SkillActionEventType;
  // A new event type needs its own case here, or its rows fall to the default and make no event.
  // Some enum names differ from their class: HidePlayer makes the HideModel event, ModelTranslate
  // the Move event.
  switch (tab.EventType) {
    case T::PlayAnimation: return Make<SkillActionEventPlayAnimation>(action, tab);
    case T::PlayAudio: return Make<SkillActionEventPlayAudio>(action, tab);
    case T::CameraShake: return Make<SkillActionEventCameraShake>(action, tab);
    case T::ShowDamage: return Make<SkillActionEventShowDamage>(action, tab);
    case T::Blink: return Make<SkillActionEventBlink>(action, tab);
    case T::ModelPlayAnimation: return Make<SkillActionEventModelPlayAnimation>(action, tab);
    case T::PlayFireBallAudio: return Make<SkillActionEventPlayFireBallAudio>(action, tab);
    case T::InkEraser: return Make<SkillActionEventInkEraser>(action, tab);
    case T::CameraEffect: return Make<SkillActionEventCameraEffect>(action, tab);
    case T::HidePlayer: return Make<SkillActionEventHideModel>(action, tab);
    case T::ChangeColor: return Make<SkillActionEventColor>(action, tab);
    case T::PauseAnimation: return Make<SkillActionEventPauseAnimation>(action, tab);
    case T::ModelScale: return Make<SkillActionEventScale>(action, tab);
    case T::ModelTranslate: return Make<SkillActionEventMove>(action, tab);
    case T::ModelBindBone: return Make<SkillActionEventBindBone>(action, tab);
    case T::PlayEffect: return Make<SkillActionEventPlayEffect>(action, tab);
    case T::PlayRoleEffect: return Make<SkillActionEventPlayRoleEffect>(action, tab);
    case T::PlayUIEffect: return Make<SkillActionEventPlayUIEffect>(action, tab);
    case T::PlayFireBallEffect: return Make<SkillActionEventPlayFireBallEffect>(action, tab);
    case T::Line: return Make<SkillActionEventPlayLineEffect>(action, tab);
    default: return nullptr;
  }
}

// ---- PlayAnimation ----

std::string SkillActionEventPlayAnimation::Name() const {
  if (!Has("random")) return EventTab->ResPath;
  std::vector<std::string_view> names;
  config_text::ForEachPiece(EventTab->ResPath, ",", [&](std::string_view n) { names.push_back(n); });
  // The index wraps around the list: with three names, a RandomIndex of 5 gives 5 % 3 = 2, the
  // third name. The index belongs to the action, not to this call, so OnEnd can work out the same
  // name again as long as it is unchanged.
  const auto pick = static_cast<std::size_t>(parentAction->RandomIndex) % names.size();
  return std::string(names[pick]);
}

void SkillActionEventPlayAnimation::OnStart() {
  // Set before any early return, so an event that finds no target or nothing to do still counts as
  // started.
  IsStart = true;
  RoleObject* target = Target();
  if (!target) return;
  const std::string name = Name();
  if (Has("movedontshow") && target->IsMove) return;
  const bool loop = Has("loop");
  // A looping animation is never mixed, whatever the row says; one that plays once is mixed unless
  // "donnotmix" is present.
  const bool mix = loop ? false : !Has("donnotmix");
  const SkillActionEventArgumentTab* speedArg = Arg("speed");
  const float speed = speedArg ? speedArg->GetFloat() : 1;
  if (loop) loopAnimation = name;
  // The bone has to be registered before PlayAnim below starts the clip; OnEnd removes the same
  // pair of name and bone.
  if (const SkillActionEventArgumentTab* bone = Arg("mix")) target->AddAnimTrans(name, target->FindBone(bone->Text));
  if (Has("stopend")) stopEndAnimation = name;
  AnimationControllerBase* controller = ControllerOf(*target);
  if (!controller) return;
  // Only an action at its SkillDelay time clears the running animations, and it does so before
  // PlayAnim, since afterwards it would stop the new clip too.
  if (parentAction->PlayActionTime == SkillActionEventTime::SkillDelay) target->StopAllAnim();
  if (Has("isdead")) {
    controller->Dead();
    return;
  }
  // "interrupt" and "cross" are passed inverted: the controller gets true for each when the row
  // leaves the word out.
  controller->PlayAnim(name, speed, loop, mix, Has("moveplay"), !Has("interrupt"), Has("changenormal"), !Has("cross"),
                       Has("stopend"));
}

// Undoes only what lasts: the mixing bone, a loop and a "stopend" clip. An animation with neither
// "loop" nor "stopend" is left to run out by itself.
void SkillActionEventPlayAnimation::OnEnd() {
  RoleObject* target = Target();
  if (!target) return;
  if (const SkillActionEventArgumentTab* bone = Arg("mix")) target->RemoveAnimTrans(Name(), target->FindBone(bone->Text));
  if (!loopAnimation.empty()) target->StopAnim(loopAnimation);
  if (!stopEndAnimation.empty()) target->StopAnim(stopEndAnimation);
}

// ---- CameraShake ----

void SkillActionEventCameraShake::OnStart() {
  IsStart = true;
  CameraShake* shake = CameraShake::Instance.get();
  if (!shake) return;
  if (!Has("all")) {
    RoleObject* att = Attacker();
    // The attacker alone decides when there is one; the target counts only for an action without
    // an attacker. A hit on the local player by an uninvolved attacker therefore does not shake
    // the camera unless the row has "all".
    if (att ? !InvolvesLocalPlayer(att) : !InvolvesLocalPlayer(Target())) return;
  }
  // Each argument replaces its field's default only when present, so a row without them shakes
  // with count 6, power 0.5 and time 0.03. The count is cut to a whole number.
  if (const SkillActionEventArgumentTab* a = Arg("count")) count = static_cast<int32_t>(a->GetFloat());
  if (const SkillActionEventArgumentTab* a = Arg("intensity")) power = a->GetFloat();
  if (const SkillActionEventArgumentTab* a = Arg("time")) perTime = a->GetFloat();
  using Mode = CameraShake::CameraShakeMode;
  // The first match wins: "hor" beats "ver", which beats "frontandback"; with none of them the
  // direction is random.
  const Mode mode = Has("hor") ? Mode::Horizontal : Has("ver") ? Mode::vertical
                                                  : Has("frontandback") ? Mode::ForwordAndBack : Mode::Random;
  shakeId = shake->Shake(count, perTime, power, mode);
}

void SkillActionEventCameraShake::OnEnd() {
  if (CameraShake* shake = CameraShake::Instance.get()) shake->EndShake(shakeId);
}

// ---- ShowDamage ----

void SkillActionEventShowDamage::OnStart() {
  IsStart = true;
  RoleObject* target = Target();
  if (!target) return;
  const RoleObject* att = Attacker();
  const uint32_t attackerId = att ? att->UserId : 0;
  const uint32_t chainSource = target->ChainSkillAttackUserID();
  // In the chain phase the damage is looked up under the user the target names as its chain
  // source, not under the action's attacker. With attacker 7 and source 42 the id passed is 42;
  // outside that phase, or with source 0, it is 7.
  const bool chain = parentAction->PlayActionTime == SkillActionEventTime::SkillChain && chainSource != 0;
  target->ShowDamage(parentAction->ActionTab->Id, chain ? chainSource : attackerId);
  ++SkillActionStats::Current().damageShown;
}

// ---- ModelPlayAnimation ----

namespace {
// Null when the bone is not found or its object carries no Animation component; both callers treat
// the two cases alike.
engine::Animation* BoneClipPlayer(RoleObject& att, const std::string& bone) {
  engine::Transform* node = att.FindBone(bone);
  return node ? node->gameObject()->GetComponent<engine::Animation>() : nullptr;
}
}  // namespace

void SkillActionEventModelPlayAnimation::OnStart() {
  IsStart = true;
  RoleObject* att = Attacker();
  const SkillActionEventArgumentTab* bone = Arg("bone");
  if (!att || !bone) return;
  engine::Animation* clips = BoneClipPlayer(*att, bone->Text);
  engine::AnimState* state = clips ? (*clips)[EventTab->ResPath] : nullptr;
  if (!state) return;
  const bool loop = Has("loop");
  // The wrap mode is set on the clip's state before Play and on every start, so a mode left by an
  // earlier event with the same clip does not carry over.
  state->wrapMode = loop ? engine::WrapMode::Loop : engine::WrapMode::Once;
  if (loop) loopAnimation = EventTab->ResPath;
  clips->Play(EventTab->ResPath);
}

void SkillActionEventModelPlayAnimation::OnEnd() {
  RoleObject* att = Attacker();
  const SkillActionEventArgumentTab* bone = Arg("bone");
  // loopAnimation is filled only for a looping clip that was really started, so a clip played once
  // is not cut off here.
  if (!att || !bone || loopAnimation.empty()) return;
  if (engine::Animation* clips = BoneClipPlayer(*att, bone->Text)) clips->Stop(loopAnimation);
}

// ---- InkEraser ----

void SkillActionEventInkEraser::OnStart() {
  IsStart = true;
  ImageEffectController* effects = ImageEffectController::Instance.get();
  const RoleObject* att = Attacker();
  // Only the main player as attacker triggers the transition; unlike the camera shake, its vehicle
  // and pets do not count.
  if (effects && att && att->IsMainPlayer) effects->BeginEndInkEraser(true);
}

void SkillActionEventInkEraser::OnEnd() {
  ImageEffectController* effects = ImageEffectController::Instance.get();
  const RoleObject* att = Attacker();
  if (effects && att && att->IsMainPlayer) effects->BeginEndInkEraser(false);
}

// ---- CameraEffect ----

void SkillActionEventCameraEffect::OnStart() {
  IsStart = true;
  bUI = Has("ui");
  if (const SkillActionEventArgumentTab* level = Arg("uilevel")) uiLevel = level->GetFloat();
  bUserShow = Has("usershow") || bUserShow;
  bTargetShow = Has("targetshow") || bTargetShow;
  bOtherShow = Has("othershow");
  // "othershow" loads the effect whatever the roles are; otherwise the attacker or the target has
  // to pass IsMainPlayerType.
  const bool show = bOtherShow || (bUserShow && IsMainPlayerType(Attacker())) ||
                    (bTargetShow && IsMainPlayerType(Target()));
  EffectManager* pool = EffectManager::Instance.get();
  if (!show || !pool) return;
  // Records that the pool was asked, so that OnEnd gives back a use only when one was taken.
  isLoad = true;
  // The callback holds a raw this, so it first checks this flag. The lock fails once the event is
  // destroyed, and the value is true once OnEnd has run; in both cases the event is not touched.
  std::weak_ptr<bool> ended = ended_;
  pool->LoadEffect(EventTab->ResPath, engine::Variant(),
                   AsyncLoadCallBack([this, ended](engine::Variant, engine::Object* asset) {
                     const std::shared_ptr<bool> alive = ended.lock();
                     if (!alive || *alive) return;
                     Arrived(dynamic_cast<engine::GameObject*>(asset));
                   }));
}

void SkillActionEventCameraEffect::Arrived(engine::GameObject* instance) {
  isLoadEnd = true;
  mEffect = instance;
  if (!instance) return;
  engine::Transform* t = instance->transform();
  if (bUI) {
    if (engine::GameObject* uiCamera = engine::GameObject::Find("UIRoot/Camera")) {
      t->SetParent(uiCamera->transform(), false);
      // The whole part of "uilevel" becomes the render queue of the instance's particle, mesh,
      // skinned mesh and trail renderers, inactive children included. The default 4000 gives queue
      // 4000.
      const int queue = static_cast<int>(uiLevel);
      for (engine::Renderer* r : instance->GetComponentsInChildren<engine::Renderer>(true)) {
        const bool kind = dynamic_cast<engine::ParticleSystemRenderer*>(r) || dynamic_cast<engine::MeshRenderer*>(r) ||
                          dynamic_cast<engine::SkinnedMeshRenderer*>(r) || dynamic_cast<engine::TrailRenderer*>(r);
        if (!kind) continue;
        for (engine::Material* m : r->materials())
          if (m) m->set_renderQueue(queue);
      }
    }
    t->set_localScale(engine::Vector3(UISCALE, UISCALE, 0));
  } else if (engine::Camera* main = engine::Camera::main()) {
    t->SetParent(main->transform(), false);
  }
  // Done after the parenting, so that the zero pose is relative to the camera and the effect sits
  // exactly on it.
  t->set_localPosition(engine::Vector3(0, 0, 0));
  t->set_localRotation(engine::Quaternion::identity());
}

void SkillActionEventCameraEffect::Update() {
  engine::GameObject* effect = mEffect.get();
  // Waits until the load has delivered an instance, then activates it once; later frames leave its
  // active state alone.
  if (bPlayed || !effect) return;
  effect->SetActive(true);
  bPlayed = true;
}

void SkillActionEventCameraEffect::OnEnd() {
  if (isLoad) {
    // The instance is null here if the load has not arrived yet or brought nothing; the path still
    // tells the pool which effect is meant.
    if (EffectManager* pool = EffectManager::Instance.get()) pool->DeleteEffect(EventTab->ResPath, mEffect.get());
  }
  isEnd = true;
  *ended_ = true;
}

// ---- HideModel, Color, PauseAnimation ----

void SkillActionEventHideModel::OnStart() {
  IsStart = true;
  bHide = Has("hide");
  if (RoleObject* att = Attacker()) att->SetSkillHide(bHide);
}

void SkillActionEventHideModel::OnEnd() {
  // An event that showed the attacker has nothing to undo; only one that hid it shows it again.
  if (!bHide) return;
  if (RoleObject* att = Attacker()) att->SetSkillHide(false);
}

void SkillActionEventColor::OnStart() {
  IsStart = true;
  const SkillActionEventArgumentTab* color = Arg("color");
  RoleObject* att = Attacker();
  if (color && att) iColorID = att->AddColor(color->GetVector3());
}

void SkillActionEventColor::OnEnd() {
  // Zero means that no tint was added, because the color argument or the attacker was missing at
  // the start.
  if (iColorID == 0) return;
  if (RoleObject* att = Attacker()) att->RemoveColor(iColorID);
}

void SkillActionEventPauseAnimation::OnStart() {
  IsStart = true;
  RoleObject* target = Target();
  if (!target) return;
  target->Pause(true);
  paused_ = true;
}

void SkillActionEventPauseAnimation::OnEnd() {
  RoleObject* target = Target();
  // paused_ keeps this event from resuming a target that it did not pause itself, for example when
  // there was no target at the start.
  if (paused_ && target) target->Pause(false);
}

// ---- Scale ----

void SkillActionEventScale::OnStart() {
  IsStart = true;
  const SkillActionEventArgumentTab* scale = Arg("scale");
  if (!scale) return;
  fScale = scale->GetFloat();
  // "time" sets both durations and "endtime" then replaces the second, so the order matters:
  // "time" 0.2 with "endtime" 0.5 scales in over 0.2 and back over 0.5, while "time" 0.2 alone
  // uses 0.2 for both.
  if (const SkillActionEventArgumentTab* time = Arg("time")) fBeginTime = fEndTime = time->GetFloat();
  if (const SkillActionEventArgumentTab* end = Arg("endtime")) fEndTime = end->GetFloat();
  if (RoleObject* target = Target()) target->SetActionScale(fScale, fBeginTime, true);
}

void SkillActionEventScale::OnEnd() {
  if (RoleObject* target = Target()) target->SetActionScale(fScale, fEndTime, false);
}

// ---- Move ----

void SkillActionEventMove::OnStart() {
  IsStart = true;
  const SkillActionEventArgumentTab* bone = Arg("bone");
  const SkillActionEventArgumentTab* speed = Arg("speed");
  const SkillActionEventArgumentTab* maxtime = Arg("maxtime");
  const SkillActionEventArgumentTab* dev = Arg("deviation");
  // All four are checked before any role is touched, so a row that lacks one fails without having
  // moved anything.
  if (!bone || !speed || !maxtime || !dev) {
    // Reported through the role's late step, which logs what its action player throws.
    throw std::runtime_error("skill action " + std::to_string(parentAction->ActionTab->Id) +
                             ": a model move needs \"bone\", \"speed\", \"maxtime\" and \"deviation\"");
  }
  RoleObject* att = Attacker();
  RoleObject* target = Target();
  if (!att || !target) return;
  fSpeed = speed->GetFloat();
  fMaxTime = maxtime->GetFloat();
  deviation = dev->GetVector3();
  engine::Transform* destination = BaseObject::FindTrans(bone->Text, target->FindBone(""));
  if (!destination) return;
  // Keeps the division below away from zero and negative speeds; such a row makes no move.
  if (fSpeed <= 0.001f) return;
  const float distance = (att->transform()->position() - target->transform()->position()).magnitude();
  // The travel time follows from the distance but is capped. At speed 20 with a "maxtime" of 0.3,
  // a distance of 4 takes 0.2, while a distance of 10 would take 0.5 and is cut to 0.3.
  const float time = std::min(fMaxTime, distance / fSpeed);
  att->SetRoleTranslate(destination, deviation, time, false);
  if (const SkillActionEventArgumentTab* scale = Arg("scale")) {
    bScale = true;
    // The floor of 0.001 keeps the scale from reaching zero or going negative.
    fScale = std::max(scale->GetFloat(), 0.001f);
    att->SetActionScale(fScale, time, true);
    // Set only once the scale has been applied, so OnEnd scales back only an attacker that was
    // scaled.
    scalesuccess = true;
  }
}

void SkillActionEventMove::OnEnd() {
  RoleObject* att = Attacker();
  if (!att) return;
  // Sent with no destination and zero time whenever there is an attacker, even if OnStart returned
  // before starting a move.
  att->SetRoleTranslate(nullptr, engine::Vector3(0, 0, 0), 0, true);
  if (scalesuccess) att->SetActionScale(fScale, 0.01f, false);
}

// ---- BindBone ----

void SkillActionEventBindBone::OnStart() {
  IsStart = true;
  const SkillActionEventArgumentTab* bone = Arg("bone");
  if (!bone) return;
  m_strBoneName = bone->Text;
  if (const SkillActionEventArgumentTab* offset = Arg("offset")) m_vecOffset = offset->GetVector3();
  if (const SkillActionEventArgumentTab* rotation = Arg("Rotation")) m_vecRotionAngle = rotation->GetVector3();
  if (RoleObject* target = Target()) {
    m_RoleObjectTarget = target;
    // Taken before Update first moves the target; OnEnd sends the target back to this point.
    m_vecStartPosition = target->transform()->position();
  }
  if (RoleObject* att = Attacker()) m_TranSource = att->FindBone(m_strBoneName);
  if (const SkillActionEventArgumentTab* time = Arg("time")) m_fConstTime = time->GetFloat();
}

void SkillActionEventBindBone::Update() {
  // The name stays empty when the row has no "bone", which leaves the event idle.
  if (m_strBoneName.empty()) return;
  RoleObject* att = Attacker();
  // Tries again each frame while the bone or the target is missing, so a skeleton that appears
  // after the start is still picked up.
  if (!m_TranSource.get() && att) m_TranSource = att->FindBone(m_strBoneName);
  if (!m_RoleObjectTarget.get() && Target()) m_RoleObjectTarget = Target();
  engine::Transform* bone = m_TranSource.get();
  RoleObject* target = m_RoleObjectTarget.get();
  if (!bone || !target) return;
  engine::Transform* t = target->transform();
  // The offset is measured along the bone's own axes, so it turns with the bone: (0, 0, 2) keeps
  // the target 2 units ahead of wherever the bone points.
  t->set_position(bone->position() + bone->right() * m_vecOffset.x + bone->up() * m_vecOffset.y +
                  bone->forward() * m_vecOffset.z);
  // The bone's rotation comes first in the product, so the extra angles apply in the bone's space
  // and not in the world's.
  t->set_rotation(bone->rotation() * engine::Quaternion::Euler(m_vecRotionAngle));
}

void SkillActionEventBindBone::OnEnd() {
  RoleObject* target = m_RoleObjectTarget.get();
  if (!IsStart || !target) return;
  engine::Transform* t = target->transform();
  engine::Vector3 back = m_vecStartPosition - t->position();
  // Dropping the height keeps the target upright when it turns toward its way back.
  back.y = 0;
  // A direction of almost no length gives no facing, so below about 0.0001 units (1e-8 squared)
  // the target keeps its rotation.
  if (back.sqrMagnitude() > 1e-8f) t->set_rotation(engine::Quaternion::LookRotation(back));
  // The return takes m_fConstTime, which stays 0 when the row has no "time".
  target->SetBindBoneMove(true, m_vecStartPosition, m_fConstTime);
}
