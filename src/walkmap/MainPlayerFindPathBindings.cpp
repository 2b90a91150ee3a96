/*
 * Exposes the main player's auto-move controller to scripts through one Reflect chain of enum
 * values, properties and methods. Members that need no conversion are bound directly; the others
 * go through lambdas. Those lambdas use AsRole to narrow a component to a role, and ListOrNil and
 * ListFrom to carry optional paths across as a list or nil.
 */
#include "engine/core/ArgTraits.h"
#include "engine/core/Reflect.h"
#include "walkmap/AutoMoveRole.h"
#include "walkmap/MainPlayerFindPathController.h"

using engine::Variant;
using engine::Vector2;
using engine::Vector3;

namespace {

// A component of another class gives null, just as a null component does, and the bindings below
// hand that null on to the controller.
AutoMoveRole* AsRole(engine::Component* c) { return dynamic_cast<AutoMoveRole*>(c); }

// An unset path becomes nil while a path without points stays an empty list, so a script can tell
// the two apart.
template <class P>
Variant ListOrNil(const std::optional<std::vector<P>>& list) {
  return list ? engine::ToVariantResult(*list) : Variant();
}

// The reverse of ListOrNil. Nil is caught before the conversion, so a script that assigns nil to
// wayPath or flyWayPath unsets the path instead of storing an empty one.
template <class P>
std::optional<std::vector<P>> ListFrom(const Variant& v) {
  if (v.IsNil()) return std::nullopt;
  return engine::FromVariantArg<std::vector<P>>(v);
}

}  // namespace

// What the scripts reach of the main player's auto-move, by these names.
void ReflectMainPlayerFindPathController() {
  using C = MainPlayerFindPathController;
  using T = C::FindPathType;
  // The strings are the names scripts use, so changing one breaks the scripts that rely on it,
  // even if the C++ member keeps its name. The paths are converted on every read; to change one, a
  // script has to assign a whole list back.
  engine::Reflect<C>()
      .Enum<T>("FindPathType", {{"None", T::None},
                                {"ClickGround", T::ClickGround},
                                {"Fear", T::Fear},
                                {"Skill", T::Skill},
                                {"Object", T::Object},
                                {"FindPath", T::FindPath},
                                {"FlyFindPath", T::FlyFindPath},
                                {"MoveToDest", T::MoveToDest},
                                {"DeadBody", T::DeadBody},
                                {"Falling", T::Falling},
                                {"TransMap", T::TransMap},
                                {"AutoFly", T::AutoFly},
                                {"MoveToDestVector3Direction", T::MoveToDestVector3Direction}})
      .StaticProp("Instance", [] { return C::Instance.get(); })
      .Prop("roleObject", [](C& c) { return c.roleObject.get(); })
      .Prop("wayPath", [](C& c) { return ListOrNil(c.wayPath); },
            [](C& c, const Variant& v) { c.wayPath = ListFrom<Vector2>(v); })
      .Prop("flyWayPath", [](C& c) { return ListOrNil(c.flyWayPath); },
            [](C& c, const Variant& v) { c.flyWayPath = ListFrom<Vector3>(v); })
      .Field("banFindPath", &C::banFindPath, engine::LuaRead | engine::LuaWrite)
      .Prop("state", [](C& c) { return c.state(); }, [](C& c, T s) { c.set_state(s); })
      .Method("OnUpdate", &C::OnUpdate)
      .Method("GetMoveOffset", &C::GetMoveOffset)
      .Method("Stop", &C::Stop)
      .Method("ClickGround", &C::ClickGround)
      .Method("Fear", &C::Fear)
      .Method("SkillFindPath", [](C& c, engine::Component* target, int32_t skill, float range) {
        // The script side passes a plain component, so each method that takes a role is wrapped to
        // narrow its argument first.
        c.SkillFindPath(AsRole(target), skill, range);
      })
      .Method("IsSkillFindPath", &C::IsSkillFindPath)
      .Method("ClickObject", [](C& c, engine::Component* target) { c.ClickObject(AsRole(target)); })
      .Method("ClickNpc", [](C& c, engine::Component* npc) { c.ClickNpc(AsRole(npc)); })
      .Method("ClickDeadBody", [](C& c, engine::Component* body) { c.ClickDeadBody(AsRole(body)); })
      .Method("MoveToDest", &C::MoveToDest)
      .Method("MoveToDestThreeDimensional", &C::MoveToDestThreeDimensional)
      .Method("Falling", &C::Falling)
      .Method("JumpMapFindPath", &C::JumpMapFindPath)
      .Method("FindPath", [](C& c, Vector2 end, bool fly) { return c.FindPath(end, fly); })
      .Method("FindPath", [](C& c, Vector2 end, int32_t map, bool fly, bool jump, float radius) {
        // Shares its script name with the shorter form above, but the arguments are ordered
        // differently: fly comes second there and third here, after the map.
        return c.FindPath(end, map, fly, jump, radius);
      })
      .Method("ReFindPath", &C::ReFindPath)
      .Method("ReFindFlyPath", &C::ReFindFlyPath)
      .Method("UpdateFlyJoinFindPathState", &C::UpdateFlyJoinFindPathState)
      .Method("OnChangeScene", &C::OnChangeScene)
      .Method("IsAutoMoveState", &C::IsAutoMoveState)
      .Method("IsJumpMapTrans", &C::IsJumpMapTrans)
      .Method("GetPathData", [](C& c, Vector2 end) { return ListOrNil(c.GetPathData(end)); })
      .Method("IsTransMap", &C::IsTransMap)
      .Method("IsFinding", &C::IsFinding)
      .Method("BeginAutoFly", &C::BeginAutoFly)
      .Method("SetStartRotation", &C::SetStartRotation)
      .Method("SetFlyLoopState", &C::SetFlyLoopState)
      .Method("StopAutoFly", &C::StopAutoFly)
      .Method("GetTargetPos", &C::GetTargetPos)
      .Method("GetFlyState", &C::GetFlyState);
}
