#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Variant.h"
#include "engine/math/Vector3.h"

class BaseObject;
class RoleObject;
namespace engine {
class Transform;
}

// A role's place on a multi-seat mount. Every role involved carries one on its scene object: the
// master's (the mount's owner, who rides it as usual) holds the set of passengers; a passenger's
// holds its seat bone on the master's horse model, its seat state and its jump on or off. Seated
// passengers stay at the horse's position with only their skeleton on the seat bone. A mount of
// the changing kind plays "changedouble" when it takes its first passenger and "changesingle"
// when the last one leaves, and its clips take their two-rider names ("_m") in between.
// Components stay on their roles' objects and are reused by later `Init` calls. Main thread only.
class CMultiplayerHorse : public engine::Behaviour {
  MM_OBJECT(CMultiplayerHorse, engine::Behaviour)
 public:
  enum class EHorseState : int32_t { TypeNone = 0, TypeJump = 1, TypeDown = 2, TypeSit = 3 };
  enum class EHorseIdentity : int32_t { TypeNone = 0, TypePassenger = 1, TypeMaster = 2 };
  enum class EHorseType : int32_t { TypeNone = 0, TypeSingle = 1, TypeDouble = 2 };

  // The jump on lasts this long once it can start; the jump off this long from its start.
  static constexpr float kJumpUpSeconds = 1.1f;
  static constexpr float kJumpDownSeconds = 1.0f;

  // Not owned.
  engine::Ref<RoleObject> m_HorseMasterRoleObject;
  engine::Ref<RoleObject> m_CurrentRoleObject;
  engine::Ref<BaseObject> m_HorseObject;
  std::string m_CurretSeatName;
  EHorseState m_eCurrentHorseState = EHorseState::TypeNone;
  // The passengers, on the master's component, in the order they got on.
  std::vector<engine::Ref<RoleObject>> m_DicHorseSeater;
  float m_fJumpStartTime = 0;
  engine::Vector3 m_vecJumpUpStartPosition{0, 0, 0};
  engine::Vector3 m_vecJumpDownEndPosition{0, 0, 0};
  engine::Vector3 m_vecJumpDownStartPosition{0, 0, 0};
  engine::Vector3 m_vecJumpUpStartDir{0, 0, 0};
  float m_fJumpDownStartPositionY = 0;
  std::string m_strRideStandAnimationName;
  bool m_bSingleToDouble = false;

  // How often this component's role was seated and got off again, for the run summary.
  int32_t SeatedCount = 0;
  int32_t OffCount = 0;

  const std::string& CurretSeatName() const { return m_CurretSeatName; }
  void set_CurretSeatName(const std::string& name) { m_CurretSeatName = name; }
  EHorseState CurrentHorseState() const { return m_eCurrentHorseState; }
  void set_CurrentHorseState(EHorseState state) { m_eCurrentHorseState = state; }
  // The passengers as scripts see them: a table keyed by the roles, every value true.
  engine::Variant DicHorseSeater() const;

  void Init(RoleObject* master, RoleObject* currentRole, const std::string& strSeatName, bool bSingleToDouble);
  void ClearData();
  EHorseType GetCurrentHorseType() const;
  void SetPassengerHorse(BaseObject* horse);
  BaseObject* GetMasterHorse() const { return m_HorseObject.get(); }
  void SetMasterHorse();
  // A repeated add or the removal of a role that is no passenger is logged and changes nothing.
  void AddSeater(RoleObject* seater);
  void RemoveSeater(RoleObject* seater);
  bool HasSeater(const RoleObject* seater) const;
  void GetOnHorse(RoleObject* passenger, const std::string& strBone, bool playanim, const std::string& strAnimName);
  void GetOffHorse(engine::Vector3 pos, bool playanim);
  RoleObject* GetMultiplayerHorseMaster() const { return m_HorseMasterRoleObject.get(); }
  EHorseIdentity GetPlayerIdentity() const;
  // The two late steps the role runs: seated passengers onto the horse and their skeletons onto
  // their seat bones, then the jump on or off of this component's role.
  void UpdateSeaterPosition();
  void UpdateJumpHorse();
  void PlayRideAnimation();
  // The horse's clip after a change clip; run only as the delayed call "UpdateAnimation".
  void UpdateAnimation();

 private:
  void OnJumpUpEnd();
  void OnJumpDownEnd(bool isPlayAnimation);
  void OnSingleToDouble();
  void OnDoubleToSingle();
  void UpdateJumpUp();
  void UpdateJumpDown();
  // The passenger's skeleton root: the previous skeleton copy while a reload runs, else the root.
  engine::Transform* SkeletonRoot() const;
  // The master's component, when the master exists and has one.
  CMultiplayerHorse* MasterComponent() const;
};
