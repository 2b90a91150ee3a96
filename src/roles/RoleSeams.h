#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/WrapMode.h"
#include "engine/reflect/ClassInfo.h"
#include "roles/ModelObjectTab.h"

class AnimationEx;
class BaseObject;

// Seam to the model parts (`ModelObject`) that the model base drives. Until they are built here
// the parts are simple stand-ins: a part builds one mesh child and completes at once.

// One part of a role's model.
class ModelObject : public std::enable_shared_from_this<ModelObject> {
  MM_SHARED(ModelObject)
 public:
  engine::Ref<engine::GameObject> go;
  std::shared_ptr<ModelObjectTab> Tab;
  bool EffectModel = false;
  // The part's own clip player; the stand-in parts have none.
  engine::Ref<AnimationEx> Animation;
  int32_t roleLoadCount = 0;
  bool IsDestroy = false;

  // Creates "mesh_<Name>" under the owner's skeleton and, while the owner still has the ticket
  // taken here, registers in the owner's finished-part lists, hidden.
  void Load(std::shared_ptr<ModelObjectTab> tab, BaseObject& bo);
  void Destroy();
  void ReloadHangPoint();
  void ChangeMaterial() {}
  void SetLayer();
  void PlayAnim(const std::string&, float, int32_t, engine::WrapMode, bool, float) {}
  void StopAnim(const std::string&) {}
  void StopAllAnim() {}
  void SetAnimSpeed(const std::string&, float) {}
  void SetAnimTime(const std::string&, float) {}
  void Pause(bool) {}
  void DePause() {}

 private:
  engine::Ref<BaseObject> owner_;
  bool hung_ = false;
};

