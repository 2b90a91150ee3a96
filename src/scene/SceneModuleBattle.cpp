// The bound battle, riding, screen and animation members of the scene manager.
#include <string>

#include "engine/core/ArgTraits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "scene/SceneBindings.h"
#include "scene/SceneManager.h"

namespace {
using S = SceneManager;
}  // namespace

// Each entry pairs the name scripts call with a pointer to the C++ member, so the parameters and
// result scripts deal with follow that member's own signature. Renaming a C++ method only needs
// the pointer changed here, while changing the string breaks the scripts that use it.
void RegisterSceneManagerBattle() {
  // A plain `&S::Name` compiles only while the name has a single overload. A second overload in
  // SceneManager makes the pointer ambiguous, and the entry then needs a lambda that picks one, as
  // PlayAnimation has among the riding members.
  engine::Reflect<S>()
      .Method("OnEnterBattle", &S::OnEnterBattle)
      .Method("OnWalkAnimChange", &S::OnWalkAnimChange)
      .Method("SetAlive", &S::SetAlive)
      .Method("ClearBuffs", &S::ClearBuffs)
      .Method("OnBuffChange", &S::OnBuffChange)
      .Method("OnBuffDamage", &S::OnBuffDamage)
      .Method("OnMainPlayerMoveStateChange", &S::OnMainPlayerMoveStateChange)
      .Method("OnMainPlayerFear", &S::OnMainPlayerFear)
      .Method("OnMainPlayerServerMove", &S::OnMainPlayerServerMove)
      .Method("OnPlayerLevelup", &S::OnPlayerLevelup)
      .Method("OnFighterChangeHp", &S::OnFighterChangeHp)
      .Method("OnFighterChangeShieldHp", &S::OnFighterChangeShieldHp)
      .Method("OnFighterChangeMaxHp", &S::OnFighterChangeMaxHp)
      .Method("SetShowBeHit", &S::SetShowBeHit)
      .Method("OnFighterChangeMoveSpeed", &S::OnFighterChangeMoveSpeed)
      .Method("SetNpcFaceTarget", &S::SetNpcFaceTarget)
      .Method("SetNpcFaceDir", &S::SetNpcFaceDir)
      .Method("SetRoleFaceToTarget", &S::SetRoleFaceToTarget)
      .Method("OnCloseNpcPanel", &S::OnCloseNpcPanel)
      .Method("SetRoleScale", &S::SetRoleScale)
      .Method("GetRoleBonePosition", &S::GetRoleBonePosition)
      .Method("GetRoleHeadNamePos", &S::GetRoleHeadNamePos);
}

// PlayAnimation is registered five times under one name, twice for a GameObject and three times
// for a role id. The lambdas pick the C++ overload and return nothing, so a result of
// PlayAnimation would not reach the scripts.
void RegisterSceneManagerRiding() {
  using engine::GameObject;
  using engine::WrapMode;
  // The id form without a mode passes WrapMode::Loop itself: `PlayAnimation(7, "run")` runs as
  // `PlayAnimation(7, "run", Loop)`. The object form without a mode leaves that choice to
  // SceneManager. The two-argument id forms differ only in the second argument, a name or a
  // number.
  engine::Reflect<S>()
      .Method("RideHorse", &S::RideHorse)
      .Method("GetOnMultiplayerHorse", &S::GetOnMultiplayerHorse)
      .Method("GetOffMutliplayerHorse", &S::GetOffMutliplayerHorse)
      .Method("IsHorseLoadFinish", &S::IsHorseLoadFinish)
      .Method("GetRoleDirect", &S::GetRoleDirect)
      .Method("IsRoleInScreen", &S::IsRoleInScreen)
      .Method("GetRoleUIArea", &S::GetRoleUIArea)
      .Method("GetNpcByTabId", &S::GetNpcByTabId)
      .Method("PlayDefaultAnim", &S::PlayDefaultAnim)
      .Method("PlayAnimation", [](S& s, GameObject* obj, const std::string& name) { s.PlayAnimation(obj, name); })
      .Method("PlayAnimation",
              [](S& s, GameObject* obj, const std::string& name, WrapMode mode) { s.PlayAnimation(obj, name, mode); })
      .Method("PlayAnimation",
              [](S& s, uint32_t id, const std::string& name) { s.PlayAnimation(id, name, WrapMode::Loop); })
      .Method("PlayAnimation",
              [](S& s, uint32_t id, const std::string& name, WrapMode mode) { s.PlayAnimation(id, name, mode); })
      .Method("PlayAnimation", [](S& s, uint32_t id, int32_t anim) { s.PlayAnimation(id, anim); })
      .Method("PlayAction", &S::PlayAction)
      .Method("CanPlayAnimation", &S::CanPlayAnimation)
      .Method("SetMainPlayerLevel", &S::SetMainPlayerLevel)
      .Method("SetRoleObjLayer", &S::SetRoleObjLayer)
      .Method("SetLayer", &S::SetLayer)
      .Method("SetObjRot", &S::SetObjRot);
}
