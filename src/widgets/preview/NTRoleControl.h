#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {
class Camera;
class GameObject;
class RenderTexture;
}  // namespace engine
class RoleObject;

// A role model inside a panel: a preview camera that sees only the UI and effect layers draws
// into a render target 1.5 times the size of a texture widget, which shows it; a display role of
// the scene manager stands under a parent object in front of the camera. A drag turns it 0.3° of
// yaw a pixel (rightwards lowers the yaw); a new model keeps the previous one's facing unless
// asked to reset it. The scripts can scale and place it, play a skill presentation on it and its
// relax voice.
class NTRoleControl : public engine::Behaviour {
  MM_OBJECT(NTRoleControl, engine::Behaviour)
 public:
  using OnObjectLoadFinish = engine::Delegate<void(engine::GameObject*)>;
  static constexpr float kTargetScale = 1.5f;
  static constexpr float kDegreesPerPixel = 0.3f;

  NTRoleControl() = default;

  engine::Ref<engine::GameObject> roleParent;
  engine::Ref<RoleObject> mCurShowRole;
  engine::Ref<engine::Camera> targetCamera;
  engine::Quaternion mOldDir = engine::Quaternion::identity();
  float curEulerY = 0;
  OnObjectLoadFinish mRoleLoadCallBack;

  void InitShowGameObject(engine::GameObject* camera, engine::GameObject* parent, engine::GameObject* targetTexture);
  RoleObject* Show3DRoleModel(const std::string& sSurface, const std::optional<std::vector<std::string>>& models,
                              bool bRestDir, int32_t qmode);
  void UseSkill(int32_t skill, int32_t action, int32_t type, RoleObject* target, const engine::Vector3& pos, bool enemy);
  void OnPlayRelaxSound();
  void OnEventDrag(engine::Vector2 delta);
  void SetObjectScale(const engine::Vector3& scale);
  void SetObjectPosAndRot(const engine::Vector3& pos, const engine::Vector3& rot);
  engine::Vector3 GetObjectRot() const;
  void Reset();
  void Clear();

  void OnDestroy() override;
};

void ReflectNTRoleControl();
