// Walk-map files (maps/<id>.bytes) and the queries the client makes of a loaded map.
#include "FuzzSupport.h"
#include "walkmap/BattleMapSupport.h"
#include "walkmap/SceneData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Session session;
  fuzz::Input in(data, size);
  // Four query points inside the first 128 units, where maps are made.
  engine::Vector2 p[4];
  for (auto& v : p) {
    float x = in.Byte() * 0.5f;
    v = {x, in.Byte() * 0.5f};
  }
  std::span<const uint8_t> file = in.TakeBytes();
  SceneData map;
  if (!map.LoadData(file)) return 0;
  map.GetTriangle(p[0]);
  map.IsPositionCanMove(p[0]);
  map.GetIsMultiLayer(p[1]);
  map.GetHeight(p[1]);
  map.GetAreaIndex(p[2]);
  map.GetCurJumpArea(p[2]);
  map.GetCurCannotMoveArea(p[3]);
  map.FindWayPoints(p[3]);
  std::vector<engine::Vector2> path;
  map.FindPath(p[0], p[1], path);
  map.FindPathNavMesh(p[2], p[3], path);
  SceneData::ColliderHit hit;
  map.RayCastAll(p[0], p[3], hit, nullptr, false, false);
  map.IsRayCastAll(p[1], p[2], true);
  map.MovePositionNormal(p[0], p[2], hit, 0.5f, nullptr);
  map.MovePositionHit(p[1], p[3], hit, 0.5f, nullptr);
  map.IsPosOutRange(p[0], p[1]);
  // The facade's path request and wall contact on the same map (no colliders: flat heights).
  BattleMapSupport facade;
  facade.CurSceneData = std::shared_ptr<SceneData>(&map, [](SceneData*) {});
  facade.FindPath(p[0], p[3]);
  facade.FindPath(p[2], p[1]);
  engine::Vector2 pos, normal;
  facade.MoveNormal(p[1], p[2], 0.5f, pos, normal);
  facade.IsRayCastWithDoor(p[3], p[0]);
  return 0;
}
