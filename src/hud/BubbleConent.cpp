/*
 * Places an actor's speech bubble so that it faces the current shot camera and stands clear of the
 * body. Create must run first, as it stores the actor and builds the two roots that the rest
 * relies on. ShowHeadName and ShowBubble set flags, and LateUpdate acts on them each frame: it
 * finds a camera, updates position and scale, then runs the bubble and shows or hides its root.
 */
#include "hud/BubbleConent.h"

#include <algorithm>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/timeline/Cutscene.h"
#include "engine/timeline/TimelineTrack.h"
#include "presentation/CutsceneModels.h"
#include "roles/BaseObjectTab.h"

using engine::Transform;
using engine::Vector3;

namespace {

// A camera within the body radius counts as this far, so the pull never divides by zero.
constexpr float kNearest = 0.01f;
constexpr float kBubbleRise = 0.4f;
constexpr float kInBandFactor = 1.2f;
constexpr float kBubbleScale = 2;

// Local position, rotation and scale are all reset, so the new root starts exactly on its parent.
Transform* NewRoot(const char* name, Transform* parent, int32_t layer) {
  engine::GameObject* go = engine::GameObject::Create(name);
  Transform* t = go->transform();
  t->SetParent(parent, false);
  t->set_localPosition(Vector3(0, 0, 0));
  t->set_localScale(Vector3(1, 1, 1));
  t->set_localRotation(engine::Quaternion::identity());
  go->set_layer(layer);
  return t;
}

}  // namespace

float BubbleConent::BubbleHeight() const {
  // Zero stands for no height given and falls back to the actor's body height.
  if (_bubbleHeight != 0) return _bubbleHeight;
  const staticRoleObject* actor = parentRoleObject.get();
  return actor ? actor->BodyHeight() : 0;
}

int32_t BubbleConent::GetRoleObjectLayer() {
  const staticRoleObject* actor = parentRoleObject.get();
  return actor ? actor->GetLayer() : 0;
}

float BubbleConent::GetBodyRadius() {
  const staticRoleObject* actor = parentRoleObject.get();
  return actor ? actor->BodyRadius() : 0;
}

Vector3 BubbleConent::GetHeadNamePos() {
  const staticRoleObject* actor = parentRoleObject.get();
  if (!actor) return Vector3(0, 0, 0);
  float h = BubbleHeight();
  if (actor->IsRideHorse) {
    const staticHorseObject* horse = actor->Horse.get();
    // While riding, the horse row's height replaces the bubble height, also one passed to
    // ShowBubble; without a horse or row it is 0. The result grows with the actor: height 2 at
    // scale 1.5 gives 3.
    h = horse && horse->RoleTab ? horse->RoleTab->HeadNameHeight : 0;
  }
  return Vector3(0, 1, 0) * (h * actor->RoleScale());
}

void BubbleConent::HideBubbleTextEmotion() {
  bShowBubble = false;
  HeadName::HideBubbleTextEmotion();
}

void BubbleConent::Create(staticRoleObject* ro) {
  // Stored first, because the layer for both roots is read from it.
  parentRoleObject = ro;
  const int32_t layer = GetRoleObjectLayer();
  Root = NewRoot("HeadNameRoot", transform(), layer);
  BubbleRoot = NewRoot("BubbleRoot", transform(), layer);
}

void BubbleConent::ShowHeadName(const std::string& name, int32_t style) {
  roleName = name;
  fontStyle = style;
  showroleName = true;
  StaticObjReTextBuildMesh(name, style);
}

void BubbleConent::ShowBubble(const std::string& bubble, float duration, float showHeight) {
  bShowBubble = true;
  ShowBubbleTextEmotion(bubble, duration);
  _bubbleHeight = showHeight;
}

engine::Camera* BubbleConent::GetCurrentShortCamera() {
  const engine::Cutscene* cutscene = gameObject()->GetComponentInParent<engine::Cutscene>(true);
  if (!cutscene) return nullptr;
  // The first track with an active shot camera wins; null when none has one or there is no
  // cutscene above.
  for (const engine::ShotTrack* shots : cutscene->gameObject()->GetComponentsInChildren<engine::ShotTrack>())
    if (engine::Camera* camera = shots->activeShotCamera()) return camera;
  return nullptr;
}

void BubbleConent::LateUpdate() {
  if (showroleName || bShowBubble) {
    if (Root.get()) Root->gameObject()->SetActive(true);
    const engine::Camera* shot = showShotCamera.get();
    // The search up and down the hierarchy is repeated only when the cached camera is gone or
    // inactive, as after a cut to another shot.
    if (!shot || !shot->gameObject()->activeInHierarchy()) {
      showShotCamera = GetCurrentShortCamera();
      set_ShowCamera(showShotCamera.get());
    }
    if (parentRoleObject.get()) updatePostionScale();
  }
  if (bShowBubble) UpdateBubble();
  // Comes after UpdateBubble, so if that hides the bubble, the root is switched off in the same
  // frame.
  if (BubbleRoot.get()) BubbleRoot->gameObject()->SetActive(bShowBubble);
}

void BubbleConent::updatePostionScale() {
  engine::Camera* camera = ShowCamera();
  if (!camera) return;
  // Nothing is moved when no name is visible and the bubble's time has run out.
  if (!IsHeadNameVisible() && engine::Time::time() > bubbleEndTime) return;
  Transform* self = transform();
  const Transform* cam = camera->transform();
  // Taking over the camera's rotation keeps the text parallel to the screen.
  self->set_rotation(cam->rotation());
  self->set_localPosition(GetHeadNamePos());
  const Vector3 d = cam->position() - self->position();
  const float r = GetBodyRadius() + 0.1f;
  const float m = std::max(d.magnitude() - r, kNearest);
  // Beyond MaxDistance the factor grows with distance, which offsets the shrinking on screen: at
  // 1.5 times MaxDistance it is 1.5, for a final scale of 3. Below MinDistance it falls under 1;
  // between the two the scale is a fixed 2.4.
  const float t = m > MaxDistance ? m / MaxDistance : m < MinDistance ? m / MinDistance : kInBandFactor;
  if (!BubbleRoot.get()) return;
  // Pulls the bubble towards the camera by r, out of the body. With r 0.6 and the camera 10.6
  // away, m is 10 and d times 0.6 / 10.6 is 0.6 long. With the camera closer than r, the fraction
  // stays below 1, so the bubble stops short of it.
  BubbleRoot->set_position(self->position() + d * (r / (r + m)));
  // Added in local space after the world position is set; as the parent is turned like the camera,
  // the rise goes up the screen.
  BubbleRoot->set_localPosition(BubbleRoot->localPosition() + Vector3(0, kBubbleRise, 0));
  BubbleRoot->set_localScale(Vector3(1, 1, 1) * (kBubbleScale * t));
}
