#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
class BaseObjectTab;
class RoleObject;

// A copy of an effect at each step of the main player on foot (a fire trail), each removed after
// 3 s. Everything it made goes with it.
class CFootFireEffect : public engine::Behaviour {
  MM_OBJECT(CFootFireEffect, engine::Behaviour)
 public:
  static constexpr float kCopySeconds = 3;
  struct Copy {
    engine::Ref<engine::GameObject> go;
    float created = 0;
  };

  engine::Ref<engine::GameObject> m_StepParent;  // "FootFireEffect"
  float m_fLRDistance = 0;
  engine::Ref<engine::GameObject> sBaseCopy;  // the hidden template copy
  std::vector<Copy> m_ListFireEffectObject;

  void Create(const std::string& strPath, float lrDis);
  void OnAddStep(bool left);

  void Update() override;
  void OnDestroy() override;
};

// The land-fly mount's step effects for the main player: print copies at the mount's feet at each
// step in the sky (each removed after 3 s) and cloud effects fixed to its four feet, shown while
// the mount is in the sky.
class CFootLandHorseEffect : public engine::Behaviour {
  MM_OBJECT(CFootLandHorseEffect, engine::Behaviour)
 public:
  static constexpr float kCopySeconds = 3;
  static constexpr int kFeet = 4;
  struct Copy {
    engine::Ref<engine::GameObject> go;
    float created = 0;
  };

  engine::Ref<engine::GameObject> m_StepParent;  // "FootFireEffect"
  float m_fLRDistance = 0;
  engine::Ref<engine::GameObject> sBaseCopy;                // the print template copy
  engine::Ref<engine::GameObject> m_ObjectFootEffect;       // the cloud template copy
  std::vector<Copy> m_ListLandHorseEffectObject;
  std::vector<engine::Ref<engine::Transform>> m_ListAllFoot;  // the mount's foot bones found
  std::vector<engine::Ref<engine::GameObject>> m_ListFootEffect;  // the clouds on the feet
  std::shared_ptr<BaseObjectTab> m_RoleTab;

  void Create(std::shared_ptr<BaseObjectTab> RoleTab, RoleObject* mainPlayer, float lrDis);
  void OnAddStep(bool left);
  void SetShowFootEffectState(bool state);

  void Update() override;
  void OnDestroy() override;

 private:
  void OnCloud(engine::GameObject* templ);
  void AddPrint(engine::Transform* foot, float now);
  engine::Ref<RoleObject> role_;
};
