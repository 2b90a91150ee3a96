/*
 * Publishes the main-player controller to the scripts as a table of names, each tied to a field, a
 * getter with an optional setter, or a method. Scripts reach the live controller through the
 * static Instance property and then act on that object. Calls such as StopMove and FlyUp set a
 * flag and return, so they move nothing by themselves. The strings are the contract with the
 * scripts: a C++ member can be renamed freely, but a changed string breaks its callers.
 */
#include "control/MainPlayerController.h"
#include "engine/core/ArgTraits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "roles/RoleObject.h"
#include "roles/RolesPending.h"

using engine::Vector3;

// What the scripts reach of the main-player controller, by these names.
void ReflectMainPlayerController() {
  using C = MainPlayerController;
  // For plain values without side effects. The gates CanMove, CanControll and IsOnBus get LuaRead
  // and a null setter instead, because they are computed on each read and have nothing to store.
  constexpr auto RW = engine::LuaRead | engine::LuaWrite;
  // References pass through lambdas that unwrap them with get() and rebind them on assignment.
  // Select is registered twice, so each lambda fixes one C++ overload by its parameters: an id or
  // a role. Taking the address of an overloaded member would be ambiguous here.
  engine::Reflect<C>()
      .StaticProp("Instance", [] { return C::Instance.get(); }, [](C* c) { C::Instance = c; })
      .Prop("RoleObject", [](C& c) { return c.RoleObject.get(); }, [](C& c, RoleObject* r) { c.RoleObject = r; })
      .Field("FlyHeight", &C::FlyHeight, RW)
      .Prop("SelectTarget", [](C& c) { return c.SelectTarget.get(); }, [](C& c, RoleObject* r) { c.SelectTarget = r; })
      .Field("IsManualSelect", &C::IsManualSelect, RW)
      .Prop("SelectEffect", [](C& c) { return c.SelectEffect.get(); },
            [](C& c, engine::GameObject* go) { c.SelectEffect = go; })
      .Prop("RelaxEnable", [](C& c) { return c.RelaxEnable(); }, [](C& c, bool v) { c.set_RelaxEnable(v); })
      .Prop("CanMove", [](C& c) { return c.CanMove(); }, nullptr, engine::LuaRead)
      .Prop("CanControll", [](C& c) { return c.CanControll(); }, nullptr, engine::LuaRead)
      .Prop("IsOnBus", [](C& c) { return c.IsOnBus(); }, nullptr, engine::LuaRead)
      // The scripts' move has no vehicle driver of its own: the role's is used.
      .Method("Move", [](C& c, Vector3 dir) { c.Move(dir, c.m_BusMove.get()); })
      .Method("InitHorseMoveState", &C::InitHorseMoveState)
      .Method("FlyUp", &C::FlyUp)
      .Method("FlyDown", &C::FlyDown)
      .Method("Jump", &C::Jump)
      .Method("OnLandHorseJump", &C::OnLandHorseJump)
      .Method("PressMove", &C::PressMove)
      .Method("PressMoveWorldDir", &C::PressMoveWorldDir)
      .Method("StopMove", &C::StopMove)
      .Method("StopTeleport", &C::StopTeleport)
      .Method("SetMoveState", &C::SetMoveState)
      .Method("OnCannotMove", &C::OnCannotMove)
      .Method("SetFear", &C::SetFear)
      .Method("SetServerMove", &C::SetServerMove)
      .Method("LockFishing", &C::LockFishing)
      .Method("ReleaseLockFishing", &C::ReleaseLockFishing)
      .Method("Select", [](C& c, uint32_t id, bool manual) { c.Select(id, manual); })
      .Method("Select", [](C& c, RoleObject* target, bool manual) { c.Select(target, manual); })
      .Method("ownSideFlagChange", &C::ownSideFlagChange)
      .Method("enemySideFlagChange", &C::enemySideFlagChange)
      .Method("SetSelectEffectPlay", &C::SetSelectEffectPlay)
      .Method("ChangeSelect", &C::ChangeSelect)
      .Method("LevelUp", &C::LevelUp)
      .Method("OnDead", &C::OnDead)
      .Method("PlayEffect", &C::PlayEffect)
      .Method("IsRoleInWater", &C::IsRoleInWater)
      .Method("CreateAudioListenter", &C::CreateAudioListenter)
      .Method("UpdateAudioListenterDir", &C::UpdateAudioListenterDir)
      .Method("AudioListenterEnable", &C::AudioListenterEnable)
      .Method("OnLoadOwnBattleEffect",
              [](C& c, const engine::Variant& obj, engine::Object* res) { c.OnLoadOwnBattleEffect(obj, res); })
      .Method("OnLoadEnemyBattleEffect",
              [](C& c, const engine::Variant& obj, engine::Object* res) { c.OnLoadEnemyBattleEffect(obj, res); });
}
