#include "walkmap/WalkMapModule.h"

#include "engine/reflect/ArgTraits.h"
#include "engine/reflect/Reflect.h"
#include "engine/reflect/RegisterEngineTypes.h"
#include "walkmap/SceneData.h"

using engine::Reflect;
using engine::Variant;
using engine::Vector2;

namespace {

Variant RouteOrNil(const std::optional<std::vector<Vector2>>& route) {
  return route ? engine::ToVariantResult(*route) : Variant();
}

void RegisterTypes() {
  using S = SceneData;
  using A = S::AreaTypeEnum;
  using L = S::MultyLayerTypeEnum;
  using P = S::PointLineType;
  Reflect<S>()
      .Constructor<>()
      .Enum<A>("AreaTypeEnum", {{"Move", A::Move}, {"CannotMove", A::CannotMove}, {"Door", A::Door},
                                {"Jump", A::Jump}, {"MultiLayer", A::MultiLayer}, {"FlyOnly", A::FlyOnly}})
      .Enum<L>("MultyLayerTypeEnum", {{"Single", L::Single}, {"House", L::House}, {"Gate", L::Gate}, {"Brige", L::Brige}})
      .Enum<P>("PointLineType", {{"None", P::None}, {"Left", P::Left}, {"Right", P::Right}})
      .Field("Width", &S::Width, engine::LuaRead)
      .Field("Height", &S::Height, engine::LuaRead)
      .Field("FindWayPathLengthSqrt", &S::FindWayPathLengthSqrt, engine::LuaRead | engine::LuaWrite)
      .Field("TriangleRectWidth", &S::TriangleRectWidth, engine::LuaRead)
      .Prop("WayPointCount", [](S& s) { return static_cast<int32_t>(s.WayPoints.size()); })
      .Prop("TriangleCount", [](S& s) { return static_cast<int32_t>(s.Triangles.size()); })
      .Method("LoadData", [](S& s, const engine::Bytes& bytes) { return s.LoadData(bytes); })
      .Method("InitTree", &S::InitTree)
      .Static("LineLeftRight", &S::LineLeftRight)
      .Method("GetTriangle", &S::GetTriangle)
      .Method("IsPositionCanMove", &S::IsPositionCanMove)
      .Method("GetMultiLayerType", &S::GetMultiLayerType)
      .Method("GetIsMultiLayer", &S::GetIsMultiLayer)
      .Method("GetHeight", &S::GetHeight)
      .Method("IsPositionMultiLayer", &S::IsPositionMultiLayer)
      .Method("IsPositionCanMoveEditor", &S::IsPositionCanMoveEditor)
      .Method("GetAreaIndex", &S::GetAreaIndex)
      .Method("FindPath", [](S& s, Vector2 start, Vector2 end) { return RouteOrNil(s.FindPath(start, end)); })
      .Method("FindPathNavMesh", [](S& s, Vector2 start, Vector2 end) { return RouteOrNil(s.FindPathNavMesh(start, end)); })
      .Method("FindWayPoints", &S::FindWayPoints)
      .Method("FindWayPoint", &S::FindWayPoint)
      .Method("GetWayPointDistanceIndex", &S::GetWayPointDistanceIndex)
      .Method("GetWayPointDistance", &S::GetWayPointDistance)
      .Method("IsRayCastAll", &S::IsRayCastAll)
      .Method("IsRayCastAllHitLine", &S::IsRayCastAllHitLine)
      .Method("IsPosOutRange", &S::IsPosOutRange)
      // Scripts pass no door table: every door counts as closed.
      .Method("MovePostion", [](S& s, Vector2 start, Vector2 end, float r) { return s.MovePostion(start, end, r, nullptr); })
      .Method("MovePositionClient",
              [](S& s, Vector2 start, Vector2 end, float r) { return s.MovePositionClient(start, end, r, nullptr); })
      .Method("MovePositionEditor", &S::MovePositionEditor)
      .Method("CloseDoor", &S::CloseDoor);
}

}  // namespace

const engine::Module& WalkMapModule() {
  static const engine::Module m{"walkmap", {&engine::EngineCoreModule()}, &RegisterTypes};
  return m;
}
