#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/WrapMode.h"
#include "engine/reflect/ClassInfo.h"

class AnimationEx;
class BaseObject;
class BaseObjectTab;

// Seams to the rest of the role objects that the model base drives: the description cache
// (`RoleModelConfig`) and the model parts (`ModelObject` with its `ModelObjectTab`). Until they
// are built here the parts are simple stand-ins: a part builds one mesh child and completes at
// once; the cache loads texts through the resource manager.

// One model part description (one tab-separated line).
class ModelObjectTab {
  MM_SHARED(ModelObjectTab)
 public:
  std::string Name;
  std::string MeshResPath;
  std::string M2B;
  std::string MatResPath;  // empty makes the part an effect part
  std::string HangPoint;
  bool Skine = false;
  int64_t ModelPosition = 0;  // equipment slots the part occupies
  int32_t Weight = 0;
  bool ForceShowEffect = false;

  // Columns 0 to 10 and 21 of the part description line; false (logged) when malformed.
  bool ReadText(const std::string& text);
};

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

// The description cache: role and part descriptions by resource path, shared by every role.
class IRoleModelConfig {
 public:
  using RoleTabCallback = std::function<void(std::shared_ptr<BaseObjectTab>, int32_t)>;
  using ModelTabCallback = std::function<void(std::shared_ptr<ModelObjectTab>, int32_t)>;

  virtual ~IRoleModelConfig() = default;
  virtual void LoadRoleTab(const std::string& path, int32_t count, RoleTabCallback callback);
  virtual void LoadModelTab(const std::string& path, int32_t count, ModelTabCallback callback);
  virtual std::shared_ptr<ModelObjectTab> GetModelTab(const std::string& path);
  virtual void Clear();

 private:
  std::unordered_map<std::string, std::shared_ptr<BaseObjectTab>> roleTabs_;
  std::unordered_map<std::string, std::shared_ptr<ModelObjectTab>> modelTabs_;
};

class RoleSeams {
 public:
  static IRoleModelConfig& ModelConfig();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetModelConfig(IRoleModelConfig* c);
};
