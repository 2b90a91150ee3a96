/*
 * Declares the walk map's classes to the reflection registry and bundles that work as an engine
 * module. WalkMapModule hands out one module object that carries its dependencies and a pointer to
 * RegisterTypes, which runs the registration of each class in turn. Members whose C++ signature
 * suits scripts are bound by pointer. Lambdas adapt the others: they pick one overload, fill in an
 * argument scripts do not pass, or turn an absent route into nil.
 */
#include "walkmap/WalkMapModule.h"

#include "engine/core/ArgTraits.h"
#include "engine/core/Reflect.h"
#include "engine/core/RegisterEngineTypes.h"
#include "net/NetModule.h"
#include "resource/ResourceModule.h"
#include "walkmap/BattleMapSupport.h"
#include "walkmap/MainPlayerFindPathController.h"
#include "walkmap/SceneData.h"
#include "walkmap/TerrainCombine.h"

using engine::Reflect;
using engine::Variant;
using engine::Vector2;
using engine::Vector3;

namespace {

// An absent route becomes an empty Variant, which scripts see as nil. A route that exists but has
// no points still goes through the conversion, so "no route" and "empty route" are told apart
// here.
Variant RouteOrNil(const std::optional<std::vector<Vector2>>& route) {
  return route ? engine::ToVariantResult(*route) : Variant();
}

// The quoted strings are the names scripts use, so spellings such as "MovePostion",
// "MultyLayerTypeEnum" and "Brige" must stay as they are; changing one breaks the scripts that use
// it, while the C++ side still compiles.
void RegisterSceneData() {
  using S = SceneData;
  using A = S::AreaTypeEnum;
  using L = S::MultyLayerTypeEnum;
  using P = S::PointLineType;
  // Scripts may write only FindWayPathLengthSqrt; the sizes are read-only, as they describe the
  // loaded data. WayPointCount and TriangleCount have no stored field: each read takes the current
  // vector size, so they follow a new LoadData by themselves.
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

// Members with out values take a placeholder argument each and return the values after the result.
void RegisterBattleMapSupport() {
  using B = BattleMapSupport;
  using engine::LuaRead;
  using engine::LuaWrite;
  // Where a name appears twice, the entries are overloads that differ in argument types (Vector3
  // or Vector2) or in argument count. A plain member pointer would be ambiguous there, so each
  // lambda fixes the parameter types and thereby the C++ overload it calls. A new overload in
  // BattleMapSupport stays out of reach of scripts until it gets an entry of its own.
  Reflect<B>()
      .Constructor<>()
      .StaticProp("Instance", [] { return B::Instance(); },
                  [](std::shared_ptr<B> b) {
                    // Nil puts a fresh facade in place on the next read.
                    B::SetInstance(std::move(b));
                  })
      .Prop("CurSceneData", [](B& b) { return b.CurSceneData; },
            [](B& b, std::shared_ptr<SceneData> d) {
              // Assigning nil is ignored and the current map data stays, so scripts can swap the
              // map but not remove it. `Instance` above differs: its setter passes nil on.
              if (d) b.CurSceneData = std::move(d);
            })
      .Field("m_fFlyDownHeightOffset", &B::m_fFlyDownHeightOffset, LuaRead | LuaWrite)
      .Field("m_fFlyDownHeightMaxOffset", &B::m_fFlyDownHeightMaxOffset, LuaRead | LuaWrite)
      // Map change, doors, fishing and PvP.
      .Method("ChangeScene", &B::ChangeScene)
      .Method("EnterScenePvpArea", [](B& b, const Variant& path) {
        // Taken as a Variant so that nil can be told from a value: nil is passed on as an empty
        // string, anything else as its text.
        b.EnterScenePvpArea(path.IsNil() ? std::string() : path.ToString());
      })
      .Method("SetDoor", &B::SetDoor)
      .Method("GetDoor", &B::GetDoor)
      .Method("GetPosFishing", &B::GetPosFishing)
      .Method("CheckFishData", &B::CheckFishData)
      .Method("GetPosPvpState", &B::GetPosPvpState)
      // Heights and normals.
      .Method("GetHeight", [](B& b, Vector3 p) { return b.GetHeight(p); })
      .Method("GetHeight", [](B& b, Vector2 p) { return b.GetHeight(p); })
      .Method("GetHeightLowest", [](B& b, Vector3 p) { return b.GetHeightLowest(p); })
      .Method("GetHeightLowest", [](B& b, Vector2 p) { return b.GetHeightLowest(p); })
      .Method("GetHeightMutilayer", &B::GetHeightMutilayer)
      .Method("GetNormal", [](B& b, Vector3 p) { return b.GetNormal(p); })
      .Method("GetNormal", [](B& b, Vector2 p) { return b.GetNormal(p); })
      .Method("GetHeightAndNormal", [](B& b, Vector3 p, float& h, Vector3& n) { b.GetHeightAndNormal(p, h, n); })
      .Method("GetHeightAndNormal", [](B& b, Vector2 p, float& h, Vector3& n) { b.GetHeightAndNormal(p, h, n); })
      .Method("GetHeightAndNormalMultiLayer",
              [](B& b, Vector3 p, float body, float& h, Vector3& n) { b.GetHeightAndNormalMultiLayer(p, body, h, n); })
      .Method("GetHeightAndNormalMultiLayer", [](B& b, Vector3 p, float body, float& h, Vector3& n, bool move) {
        // Passes the script's `move` on; the shorter entry above leaves it out, so scripts may
        // call with or without it.
        b.GetHeightAndNormalMultiLayer(p, body, h, n, move);
      })
      .Method("GetIsMultiLayer", [](B& b, Vector3 p) { return b.GetIsMultiLayer(p); })
      .Method("GetIsMultiLayer", [](B& b, Vector2 p) { return b.GetIsMultiLayer(p); })
      .Method("GetMultiLayerType", [](B& b, Vector3 p) { return b.GetMultiLayerType(p); })
      .Method("GetMultiLayerType", [](B& b, Vector2 p) { return b.GetMultiLayerType(p); })
      .Method("PosCanRideHorse", &B::PosCanRideHorse)
      .Method("PosCanFindPath", &B::PosCanFindPath)
      .Method("IsAllowFall", &B::IsAllowFall)
      // Moves, ray tests and paths.
      .Method("Move", &B::Move)
      .Method("MoveNormal", &B::MoveNormal)
      .Method("IsPosOutRange", &B::IsPosOutRange)
      .Method("ForwardRayCat", &B::ForwardRayCat)
      .Method("ForwardRayCastNormal", &B::ForwardRayCastNormal)
      .Method("GetAreaType", &B::GetAreaType)
      .Method("IsRayCast", [](B& b, Vector3 s, Vector3 e) { return b.IsRayCast(s, e); })
      .Method("IsRayCast", [](B& b, Vector2 s, Vector2 e) { return b.IsRayCast(s, e); })
      .Method("IsRayCastWithDoor", [](B& b, Vector3 s, Vector3 e) { return b.IsRayCastWithDoor(s, e); })
      .Method("IsRayCastWithDoor", [](B& b, Vector2 s, Vector2 e) { return b.IsRayCastWithDoor(s, e); })
      .Method("IsRayCastWithJump", &B::IsRayCastWithJump)
      .Method("FindPath", [](B& b, Vector2 s, Vector2 e) { return RouteOrNil(b.FindPath(s, e)); })
      // The flight and the list it leaves: the given list, the flight or the walking path, or nil.
      .Method("FlyFindPath", [](B& b, Vector3 s, Vector2 e, float r, Variant& list) {
        // Stays without a value when the script passes nil, which lets FlyFindPath tell "no list
        // given" from an empty list.
        std::optional<std::vector<Vector3>> points;
        // The script's list is converted into a separate vector, so what FlyFindPath does to it
        // reaches the script only through the assignment to `list` below.
        if (!list.IsNil()) points = engine::FromVariantArg<std::vector<Vector3>>(list);
        const bool found = b.FlyFindPath(s, e, r, points);
        // Written back whether or not a flight was found: the result and the list are separate
        // answers, and the list can hold points while the result is false.
        list = points ? engine::ToVariantResult(*points) : Variant();
        return found;
      });
}

// The module's single registration entry point. A type reflected elsewhere in the walk map, as the
// last two are, reaches the registry through a call here.
void RegisterTypes() {
  RegisterSceneData();
  RegisterBattleMapSupport();
  ReflectMainPlayerFindPathController();
  ReflectTerrainCombine();
}

}  // namespace

const engine::Module& WalkMapModule() {
  // Built on the first call and kept for the whole run, so every caller gets the same object and
  // its address stays valid. The calls in the braces fetch the resource and net modules first,
  // which avoids any dependence on the order in which source files initialise their globals.
  // RegisterTypes is passed as a pointer and not called here.
  static const engine::Module m{"walkmap", {&ResourceModule(), &NetModule()}, &RegisterTypes};
  return m;
}
