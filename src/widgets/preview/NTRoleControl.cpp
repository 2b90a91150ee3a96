/*
 * Stages one role model for a panel by pointing a camera at a render texture that a texture widget
 * displays. InitShowGameObject has to come first, since Show3DRoleModel returns null without the
 * camera and the parent it stores. The other methods act on mCurShowRole and mostly do nothing
 * while it is empty. mOldDir carries the world facing from one model to the next, also across
 * Clear.
 */
#include "widgets/preview/NTRoleControl.h"

#include <cmath>

#include "core/ConstDefine.h"
#include "engine/camera/Camera.h"
#include "engine/core/ArgTraits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderTexture.h"
#include "roles/BaseObject.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"
#include "toolkit/UITexture.h"
#include "widgets/WidgetsPorts.h"

// Stops at the first missing piece: without a camera nothing else is set, and without a texture
// widget the parent is stored but no render target is made. The render texture is afterwards
// reachable through the camera's target, which is where Clear finds it to destroy it.
void NTRoleControl::InitShowGameObject(engine::GameObject* camera, engine::GameObject* parent,
                                       engine::GameObject* targetTexture) {
  engine::Camera* cam = camera ? camera->GetComponent<engine::Camera>() : nullptr;
  targetCamera = cam;
  if (!cam) return;
  cam->cullingMask = ConstDefine::LayerMask::Effect | ConstDefine::LayerMask::EffectBlend | ConstDefine::LayerMask::UI;
  roleParent = parent;
  if (parent) parent->set_layer(ConstDefine::Layer::UI);
  toolkit::UITexture* tex = targetTexture ? targetTexture->GetComponent<toolkit::UITexture>() : nullptr;
  if (!tex) return;
  // The scaled size is cut to whole pixels: a widget 101 wide gives 151.5, so a target 151 wide.
  const int w = static_cast<int>(static_cast<float>(tex->width()) * kTargetScale);
  const int h = static_cast<int>(static_cast<float>(tex->height()) * kTargetScale);
  auto* rt = engine::Object::New<engine::RenderTexture>(w, h, 24, engine::RenderTextureFormat::ARGB32);
  rt->filterMode = engine::FilterMode::Bilinear;
  cam->set_targetTexture(rt);
  tex->set_mainTexture(rt);
}

RoleObject* NTRoleControl::Show3DRoleModel(const std::string& sSurface,
                                           const std::optional<std::vector<std::string>>& models, bool bRestDir,
                                           int32_t qmode) {
  engine::GameObject* parent = roleParent.get();
  if (!targetCamera.get() || !parent) return nullptr;
  // The old model goes before the new one is requested, so if the scene manager yields none the
  // preview is left empty. Its facing has to be read before it is destroyed. With no model on
  // show, mOldDir is used as it stands.
  if (RoleObject* shown = mCurShowRole.get()) {
    mOldDir = bRestDir ? engine::Quaternion::identity() : shown->transform()->rotation();
    engine::Object::Destroy(shown->gameObject());
    mCurShowRole = nullptr;
  }
  SceneManager* scene = SceneManager::Instance.get();
  // The load callback is handed over here, so it must be assigned before this method is called.
  RoleObject* role = scene ? scene->Create3DShowUI(sSurface, models, mRoleLoadCallBack, qmode) : nullptr;
  if (!role) return nullptr;
  mCurShowRole = role;
  engine::GameObject* go = role->gameObject();
  go->set_name("ShowObj");
  engine::Transform* t = go->transform();
  // The world position and rotation are set before parenting and the scale after it, so the local
  // scale ends at 1 whatever parenting does to it. The role's target rotation gets the same facing
  // as its transform, so the two agree.
  t->set_position(parent->transform()->position());
  role->set_TargetRotation(mOldDir);
  t->set_rotation(mOldDir);
  t->SetParent(parent->transform(), true);
  t->set_localScale(engine::Vector3(1, 1, 1));
  // The UI layer is in the culling mask given to the preview camera, which is what makes the model
  // visible to it.
  BaseObject::SetLayer(t, ConstDefine::Layer::UI);
  return role;
}

// An action for which the skills port has no tab is ignored quietly, as is a call with no model on
// show.
void NTRoleControl::UseSkill(int32_t, int32_t action, int32_t type, RoleObject* target, const engine::Vector3& pos,
                             bool enemy) {
  RoleObject* role = mCurShowRole.get();
  if (!role) return;
  IPreviewSkills& skills = WidgetsPorts::Skills();
  if (!skills.HasTab(action)) return;
  skills.PlayAction(*role, action, type, target, pos, 0, 0, enemy);
}

void NTRoleControl::OnPlayRelaxSound() {
  if (RoleObject* role = mCurShowRole.get()) role->PlayRelaxSound(true);
}

// Horizontal moves of one pixel or less are ignored, and vertical movement has no effect. From a
// yaw of 90, a drag of 10 pixels to the right gives 90 - 0.3 * 10 = 87. Each accepted drag event
// also asks for the relax voice.
void NTRoleControl::OnEventDrag(engine::Vector2 delta) {
  RoleObject* role = mCurShowRole.get();
  if (std::fabs(delta.x) <= 1 || !role) return;
  engine::Transform* t = role->transform();
  const engine::Vector3 euler = t->eulerAngles();
  curEulerY = euler.y;
  const engine::Quaternion turned = engine::Quaternion::Euler(euler.x, curEulerY - kDegreesPerPixel * delta.x, euler.z);
  t->set_rotation(turned);
  role->set_TargetRotation(turned);
  curEulerY = t->eulerAngles().y;
  OnPlayRelaxSound();
}

void NTRoleControl::SetObjectScale(const engine::Vector3& scale) {
  if (RoleObject* role = mCurShowRole.get()) role->transform()->set_localScale(scale);
}

void NTRoleControl::SetObjectPosAndRot(const engine::Vector3& pos, const engine::Vector3& rot) {
  RoleObject* role = mCurShowRole.get();
  if (!role) return;
  engine::Transform* t = role->transform();
  t->set_localPosition(pos);
  t->set_localRotation(engine::Quaternion::Euler(rot));
  curEulerY = t->localEulerAngles().y;
}

// With no model on show the answer is (1, 1, 1), not zero angles.
engine::Vector3 NTRoleControl::GetObjectRot() const {
  const RoleObject* role = mCurShowRole.get();
  return role ? role->transform()->localEulerAngles() : engine::Vector3(1, 1, 1);
}

void NTRoleControl::Reset() {
  RoleObject* role = mCurShowRole.get();
  if (!role) return;
  // mOldDir and the target rotation are world facings, so the parent's rotation is the counterpart
  // of the local identity set below. The model's scale is left alone.
  if (const engine::GameObject* parent = roleParent.get()) {
    mOldDir = parent->transform()->rotation();
    curEulerY = parent->transform()->eulerAngles().y;
    role->set_TargetRotation(mOldDir);
  }
  role->transform()->set_localPosition(engine::Vector3(0, 0, 0));
  role->transform()->set_localRotation(engine::Quaternion::identity());
}

void NTRoleControl::Clear() {
  if (RoleObject* role = mCurShowRole.get()) {
    mOldDir = role->transform()->rotation();
    engine::Object::Destroy(role->gameObject());
    mCurShowRole = nullptr;
  }
  // The target is detached from the camera before it is destroyed, so the camera never holds a
  // dead texture. The camera and parent refs remain, but InitShowGameObject must run again to give
  // the preview a new target.
  engine::Camera* cam = targetCamera.get();
  if (engine::Texture* target = cam ? cam->targetTexture() : nullptr) {
    cam->set_targetTexture(nullptr);
    engine::Object::Destroy(target);
  }
}

// After an earlier Clear there is neither a model nor a target left, so this second pass changes
// nothing.
void NTRoleControl::OnDestroy() { Clear(); }

// Registers the script interface, with false and 0 as the defaults for bRestDir and qmode of
// Show3DRoleModel.
void ReflectNTRoleControl() {
  using T = NTRoleControl;
  engine::Reflect<T>()
      .Field("mRoleLoadCallBack", &T::mRoleLoadCallBack, engine::LuaRead | engine::LuaWrite)
      .Method("InitShowGameObject", &T::InitShowGameObject)
      // A nil part list is no list.
      .Method("Show3DRoleModel",
              [](T& c, const std::string& surface, const engine::Variant& models, bool bRestDir, int32_t qmode) {
                std::optional<std::vector<std::string>> parts;
                if (!models.IsNil()) parts = engine::FromVariantArg<std::vector<std::string>>(models);
                return c.Show3DRoleModel(surface, parts, bRestDir, qmode);
              },
              {engine::Variant(false), engine::Variant(0)})
      .Method("UseSkill", &T::UseSkill)
      .Method("OnPlayRelaxSound", &T::OnPlayRelaxSound)
      .Method("OnEventDrag", &T::OnEventDrag)
      .Method("SetObjectScale", &T::SetObjectScale)
      .Method("SetObjectPosAndRot", &T::SetObjectPosAndRot)
      .Method("GetObjectRot", &T::GetObjectRot)
      .Method("Reset", &T::Reset)
      .Method("Clear", &T::Clear)
      .Method("OnDestroy", &T::OnDestroy);
}
