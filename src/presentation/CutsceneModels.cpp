/*
 * Builds and drives the character and mount models a cutscene shows. A character is created with
 * its load already started, so its head display comes later, from the load-finish callback, and a
 * name asked for before that waits in `pendingName_`. Mounting comes in two forms: a rider takes
 * the mount under its own root, while a passenger only records the mount and a seat number. In
 * both cases `LateUpdate` then copies the seat bone's pose onto the character's bones. The last
 * function registers both types for access by name.
 */
#include "presentation/CutsceneModels.h"

#include "animation/RoleObjectAnimationLayer.h"
#include "core/ConstDefine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "presentation/PresentationModule.h"
#include "presentation/PresentationPorts.h"
#include "roles/BaseObjectTab.h"

using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr int32_t kAnimLayer = static_cast<int32_t>(RoleObjectAnimationLayer::Anim);
constexpr float kCrossFade = 0.2f;

}  // namespace

// ---- the mount ----

void staticHorseObject::PlayDefaultAnim() {
  if (needPlayAniName.empty()) return BaseObject::PlayDefaultAnim();
  PlayAnim(needPlayAniName, 1, kAnimLayer, needPlayMode, true, kCrossFade);
}

// ---- the character ----

staticRoleObject* staticRoleObject::Create3DShowPlayer(const std::string& surface, float RoleScale,
                                                       const std::vector<std::string>& models) {
  engine::GameObject* go = engine::GameObject::Create("staticRoleObject");
  auto* model = go->AddComponent<staticRoleObject>();
  // The flags and the scale are set before `LoadSurface`, so the load starts with them in place.
  model->IsShowModel = true;
  model->IsMovieRole = true;
  model->IsLoadNow = true;
  model->IsCountLimitResObj = false;
  model->SetRoleScale(RoleScale);
  std::optional<StringList> parts;
  // An empty list is passed on as no list at all, not as a list with zero parts.
  if (!models.empty()) parts = models;
  // The callback may run after the model has been destroyed; it holds a `Ref` and checks it, so a
  // late load then does nothing.
  engine::Ref<staticRoleObject> self(model);
  model->LoadSurface(surface, std::move(parts), OnObjectLoadFinish([self](engine::GameObject* obj) {
                       if (staticRoleObject* m = self.get()) m->CreateHeadNameAndBubble(obj);
                     }));
  return model;
}

// Needs a non-null `RoleTab`, which both callers check first. The display component added here
// replaces the one in `HeadNameObj`, so a caller that wants a single display has to remove the old
// one beforehand.
engine::GameObject* staticRoleObject::MakeHeadNameChild(engine::GameObject* parent, int32_t layer) {
  engine::GameObject* go = engine::GameObject::Create("HeadName");
  engine::Transform* t = go->transform();
  t->SetParent(parent ? parent->transform() : transform(), false);
  // The offset is straight up in the parent's space: a head-name height of 2 gives (0, 2, 0).
  t->set_localPosition(Vector3(0, 1, 0) * RoleTab->HeadNameHeight);
  t->set_localScale(Vector3(1, 1, 1));
  t->set_localRotation(Quaternion::identity());
  go->set_layer(layer);
  HeadNameObj = PresentationPorts::CutsceneDisplays().Add(*go);
  return go;
}

void staticRoleObject::CreateHeadNameAndBubble(engine::GameObject* obj) {
  if (!RoleTab) return;
  // A model loaded again keeps one display.
  if (engine::Component* old = HeadNameObj.get()) engine::Object::Destroy(old->gameObject());
  MakeHeadNameChild(obj, GetLayer());
  engine::Component* display = HeadNameObj.get();
  if (!display) return;
  ICutsceneDisplays& displays = PresentationPorts::CutsceneDisplays();
  displays.Create(*display, *this);
  // A waiting name can be shown only after `Create` has set the display up; it is then dropped so
  // that a reload does not show it again.
  if (pendingName_) {
    displays.ShowHeadName(*display, pendingName_->first, pendingName_->second);
    pendingName_.reset();
  }
}

void staticRoleObject::CreateShowBubble() {
  if (!RoleTab) return;
  MakeHeadNameChild(nullptr, gameObject()->layer());
}

void staticRoleObject::CreateHeadNameObj() {
  // Does nothing until a child with a display exists, so `CreateShowBubble` has to run first.
  if (engine::Component* display = HeadNameObj.get()) PresentationPorts::CutsceneDisplays().Create(*display, *this);
}

void staticRoleObject::ShowHeadName(const std::string& name, int32_t fontStyle) {
  if (engine::Component* display = HeadNameObj.get()) {
    PresentationPorts::CutsceneDisplays().ShowHeadName(*display, name, fontStyle);
    return;
  }
  // A second call before the display exists replaces the waiting name, so the last one wins.
  pendingName_.emplace(name, fontStyle);
}

void staticRoleObject::PlayDefaultAnim() {
  if (needPlayAniName.empty()) return BaseObject::PlayDefaultAnim();
  PlayAnim(needPlayAniName, 1, kAnimLayer, needPlayMode, false, kCrossFade);
}

void staticRoleObject::SetPlayDefault(bool state) {
  // False does not stop or change what is playing.
  if (state) PlayDefaultAnim();
}

void staticRoleObject::OnEnable() { PlayDefaultAnim(); }

float staticRoleObject::BodySize(bool height) const {
  // `IsRideHorse` decides, not `Horse`: a passenger seated by `RideViceHorse` alone keeps its own
  // size. A rider whose mount has no description yet measures 1.5 for both radius and height.
  if (IsRideHorse) {
    const staticHorseObject* horse = Horse.get();
    if (!horse || !horse->RoleTab) return kRiddenSize;
    return height ? horse->RoleTab->BodyRadius.y : horse->RoleTab->BodyRadius.z;
  }
  if (!RoleTab) return kOwnSize;
  return height ? RoleTab->BodyRadius.y : RoleTab->BodyRadius.z;
}

float staticRoleObject::BodyRadius() const { return BodySize(false); }
float staticRoleObject::BodyHeight() const { return BodySize(true); }
int32_t staticRoleObject::GetLayer() const { return ConstDefine::Layer::Player; }

void staticRoleObject::CreateHorse(staticHorseObject* horse) {
  // Giving the same mount again must not destroy it, hence the comparison before the old one goes.
  if (staticHorseObject* old = Horse.get(); old && old != horse) engine::Object::Destroy(old->gameObject());
  Horse = horse;
  if (!horse) return;
  horse->PlayDefaultAnim();
  IsRideHorse = true;
  engine::Transform* t = horse->transform();
  engine::Transform* root = RootTransform.get();
  // The mount hangs under the root transform, or under the model itself while there is no root.
  t->SetParent(root ? root : transform(), false);
  t->set_localPosition(Vector3(0, 0, 0));
  t->set_localRotation(Quaternion::identity());
  // A mount arrives on the layer it was parked on and has to change to the rider's.
  BaseObject::SetLayer(horse->RootTransform.get() ? horse->RootTransform.get() : t, GetLayer());
}

void staticRoleObject::RideViceHorse(staticHorseObject* horseObj, int32_t index) {
  // A null mount is allowed: the seat number is kept and `LateUpdate` does nothing until a mount
  // is given.
  Horse = horseObj;
  horseIndex = index;
}

void staticRoleObject::horsePlayAnimation(const std::string& anmiationName, engine::WrapMode mode) {
  if (staticHorseObject* horse = Horse.get()) horse->PlayAnim(anmiationName, 1, kAnimLayer, mode, true, kCrossFade);
}

std::string staticRoleObject::SeatBoneName(int32_t index) {
  // Seat 0 gives "ride", seat 2 gives "ride02".
  return index == 0 ? std::string("ride") : "ride0" + std::to_string(index);
}

engine::Transform* staticRoleObject::SeatBone(staticHorseObject& horse) {
  // Found once per mount and seat while the bone lives (a reloaded skeleton is a new one).
  if (seatOf_.get() == &horse && seatIndex_ == horseIndex)
    if (engine::Transform* kept = seat_.get()) return kept;
  // The bone itself: the model base's lookup would answer the mount's root for a missing one.
  const auto& bones = horse.GetBoneDic();
  const auto it = bones.find(SeatBoneName(horseIndex));
  engine::Transform* seat = it != bones.end() ? it->second.get() : nullptr;
  // A missing bone is stored as null, which the check at the top does not accept, so the lookup
  // repeats on later calls until the skeleton has the bone.
  seatOf_ = &horse;
  seatIndex_ = horseIndex;
  seat_ = seat;
  return seat;
}

void staticRoleObject::LateUpdate() {
  staticHorseObject* horse = Horse.get();
  if (!horse) return;
  engine::Transform* seat = SeatBone(*horse);
  if (!seat) return;
  // The clone's bones take precedence over the model's own bone root when both exist.
  engine::Transform* target = CloneBoneTransform.get() ? CloneBoneTransform.get() : BoneRootTransform.get();
  if (!target) return;
  // World values are copied because the seat bone and the target need not share a parent.
  target->set_position(seat->position());
  target->set_rotation(seat->rotation());
}

// The strings are the names by which other code reaches the members, so they have to keep their
// exact spelling, "PlayDefaluAnim" and "horsePlayAnimation" included.
void ReflectCutsceneModels() {
  using R = staticRoleObject;
  engine::Reflect<R>()
      .Static("Create3DShowPlayer",
              [](const std::string& surface, float scale, std::vector<std::string> models) {
                return R::Create3DShowPlayer(surface, scale, models);
              })
      .Field("Horse", &R::Horse)
      .Field("IsRideHorse", &R::IsRideHorse)
      .Field("HeadNameObj", &R::HeadNameObj)
      .Field("needPlayAniName", &R::needPlayAniName)
      .Field("needPlayMode", &R::needPlayMode)
      .Field("horseIndex", &R::horseIndex)
      .Prop("BodyRadius", &R::BodyRadius)
      .Prop("BodyHeight", &R::BodyHeight)
      .Method("GetLayer", &R::GetLayer)
      .Method("CreateHeadNameAndBubble", [](R& r, engine::GameObject* obj) { r.CreateHeadNameAndBubble(obj); })
      .Method("CreateShowBubble", &R::CreateShowBubble)
      .Method("CreateHeadNameObj", &R::CreateHeadNameObj)
      .Method("PlayDefaluAnim", &R::PlayDefaluAnim)
      .Method("SetPlayDefault", &R::SetPlayDefault)
      .Method("CreateHorse", &R::CreateHorse)
      .Method("RideViceHorse", &R::RideViceHorse)
      .Method("horsePlayAnimation", &R::horsePlayAnimation);
  using H = staticHorseObject;
  engine::Reflect<H>().Field("needPlayAniName", &H::needPlayAniName).Field("needPlayMode", &H::needPlayMode);
}
