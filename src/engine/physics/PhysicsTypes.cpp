#include "engine/physics/PhysicsTypes.h"

#include <mutex>

#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Terrain.h"
#include "engine/physics/TerrainData.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderTypes.h"

namespace engine {

namespace {

constexpr uint32_t kSer = Serialized | LuaRead | LuaWrite;
constexpr float kInf = Physics::kInfinity;
constexpr int kDefaultLayers = Physics::DefaultRaycastLayers;

// A hit as the scripts hold it: a copy.
struct RaycastHitRecord : RaycastHit {
  static ClassInfo& StaticClass() {
    static ClassInfo& c = Registry::Get().Declare("RaycastHit", nullptr, ClassKind::Shared);
    return c;
  }
  RaycastHitRecord() = default;
  explicit RaycastHitRecord(const RaycastHit& h) : RaycastHit(h) {}
};
using HitRecord = std::shared_ptr<RaycastHitRecord>;

HitRecord Record(bool found, const RaycastHit& h) { return found ? std::make_shared<RaycastHitRecord>(h) : nullptr; }

std::vector<HitRecord> Records(const std::vector<RaycastHit>& hits) {
  std::vector<HitRecord> out;
  out.reserve(hits.size());
  for (const RaycastHit& h : hits) out.push_back(std::make_shared<RaycastHitRecord>(h));
  return out;
}

void RegisterQueries() {
  Reflect<RaycastHitRecord>()
      .Prop("point", [](RaycastHitRecord& h) { return h.point; })
      .Prop("normal", [](RaycastHitRecord& h) { return h.normal; })
      .Prop("distance", [](RaycastHitRecord& h) { return h.distance; })
      .Prop("collider", [](RaycastHitRecord& h) { return h.collider(); })
      .Prop("transform", [](RaycastHitRecord& h) { return h.transform(); })
      .Prop("triangleIndex", [](RaycastHitRecord& h) { return h.triangleIndex; })
      .Prop("barycentricCoordinate", [](RaycastHitRecord& h) { return h.barycentricCoordinate; });

  // Lists cross to the scripts as copies, so the scripts get the all-hits forms rather than the
  // NonAlloc ones; an out hit is nil when nothing was met.
  Reflect<Physics>(DeclareStaticClass("Physics"))
      .StaticProp("queriesHitTriggers", &Physics::queriesHitTriggers, &Physics::set_queriesHitTriggers)
      .StaticProp("queriesHitBackfaces", &Physics::queriesHitBackfaces, &Physics::set_queriesHitBackfaces)
      .StaticProp("AllLayers", [] { return Physics::AllLayers; })
      .StaticProp("DefaultRaycastLayers", [] { return Physics::DefaultRaycastLayers; })
      .Static(
          "Raycast",
          [](Vector3 origin, Vector3 dir, HitRecord& out, float maxDistance, int mask) {
            RaycastHit h;
            bool found = Physics::Raycast(origin, dir, h, maxDistance, mask);
            out = Record(found, h);
            return found;
          },
          {Variant(kInf), Variant(kDefaultLayers)})
      .Static(
          "RaycastAll",
          [](Vector3 origin, Vector3 dir, float maxDistance, int mask) {
            return Records(Physics::RaycastAll(origin, dir, maxDistance, mask));
          },
          {Variant(kInf), Variant(kDefaultLayers)})
      .Static(
          "SphereCast",
          [](Vector3 origin, float radius, Vector3 dir, HitRecord& out, float maxDistance, int mask) {
            RaycastHit h;
            bool found = Physics::SphereCast(origin, radius, dir, h, maxDistance, mask);
            out = Record(found, h);
            return found;
          },
          {Variant(kInf), Variant(kDefaultLayers)})
      .Static(
          "SphereCastAll",
          [](Vector3 origin, float radius, Vector3 dir, float maxDistance, int mask) {
            return Records(Physics::SphereCastAll(origin, radius, dir, maxDistance, mask));
          },
          {Variant(kInf), Variant(kDefaultLayers)})
      .Static(
          "BoxCast",
          [](Vector3 center, Vector3 half, Vector3 dir, HitRecord& out, Quaternion orientation, float maxDistance,
             int mask) {
            RaycastHit h;
            bool found = Physics::BoxCast(center, half, dir, h, orientation, maxDistance, mask);
            out = Record(found, h);
            return found;
          },
          {Variant(Quaternion::identity()), Variant(kInf), Variant(kDefaultLayers)})
      .Static(
          "BoxCastAll",
          [](Vector3 center, Vector3 half, Vector3 dir, Quaternion orientation, float maxDistance, int mask) {
            return Records(Physics::BoxCastAll(center, half, dir, orientation, maxDistance, mask));
          },
          {Variant(Quaternion::identity()), Variant(kInf), Variant(kDefaultLayers)})
      .Static(
          "CapsuleCast",
          [](Vector3 p1, Vector3 p2, float radius, Vector3 dir, HitRecord& out, float maxDistance, int mask) {
            RaycastHit h;
            bool found = Physics::CapsuleCast(p1, p2, radius, dir, h, maxDistance, mask);
            out = Record(found, h);
            return found;
          },
          {Variant(kInf), Variant(kDefaultLayers)})
      .Static(
          "OverlapSphere",
          [](Vector3 position, float radius, int mask) { return Physics::OverlapSphere(position, radius, mask); },
          {Variant(Physics::AllLayers)})
      .Static(
          "OverlapBox",
          [](Vector3 center, Vector3 half, Quaternion orientation, int mask) {
            return Physics::OverlapBox(center, half, orientation, mask);
          },
          {Variant(Quaternion::identity()), Variant(Physics::AllLayers)})
      .Static(
          "OverlapCapsule",
          [](Vector3 p0, Vector3 p1, float radius, int mask) { return Physics::OverlapCapsule(p0, p1, radius, mask); },
          {Variant(Physics::AllLayers)})
      .Static(
          "CheckSphere",
          [](Vector3 position, float radius, int mask) { return Physics::CheckSphere(position, radius, mask); },
          {Variant(kDefaultLayers)});
}

void BuildPrimitive(GameObject& go, PrimitiveType type) {
  AddPrimitiveRenderParts(go, type);
  switch (type) {
    case PrimitiveType::Cube: go.AddComponent<BoxCollider>(); break;
    case PrimitiveType::Sphere: go.AddComponent<SphereCollider>(); break;
    case PrimitiveType::Capsule:
    case PrimitiveType::Cylinder: go.AddComponent<CapsuleCollider>(); break;
    case PrimitiveType::Plane:
    case PrimitiveType::Quad: {
      auto* mc = go.AddComponent<MeshCollider>();
      if (auto* mf = go.GetComponent<MeshFilter>()) mc->sharedMesh = mf->sharedMesh();
      break;
    }
  }
}

}  // namespace

void RegisterPhysicsTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterRenderTypes();
    Reflect<Collider>()
        .Prop("enabled", &Collider::enabled, &Collider::set_enabled, kSer)
        .Field("isTrigger", &Collider::isTrigger)
        .Field("contactOffset", &Collider::contactOffset)
        .Prop("bounds", &Collider::bounds)
        .Method("ClosestPoint", &Collider::ClosestPoint)
        .Method(
            "Raycast",
            [](Collider& c, Vector3 origin, Vector3 dir, HitRecord& out, float maxDistance) {
              RaycastHit h;
              bool found = c.Raycast(Ray(origin, dir), h, maxDistance);
              out = Record(found, h);
              return found;
            },
            {Variant(kInf)});
    Reflect<BoxCollider>().Field("center", &BoxCollider::center).Field("size", &BoxCollider::size);
    Reflect<SphereCollider>().Field("center", &SphereCollider::center).Field("radius", &SphereCollider::radius);
    Reflect<CapsuleCollider>()
        .Field("center", &CapsuleCollider::center)
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
    Reflect<MeshCollider>().Field("sharedMesh", &MeshCollider::sharedMesh).Field("convex", &MeshCollider::convex);
    Reflect<TerrainData>()
        .Prop("size", &TerrainData::size, &TerrainData::set_size)
        .Prop("heightmapResolution", &TerrainData::heightmapResolution)
        .Method("SetHeights", &TerrainData::SetHeights)
        .Method("GetHeight", &TerrainData::GetHeight)
        .Method("GetInterpolatedHeight", &TerrainData::GetInterpolatedHeight);
    Reflect<TerrainCollider>().Field("terrainData", &TerrainCollider::terrainData);
    Reflect<Terrain>()
        .Field("terrainData", &Terrain::terrainData)
        .Field("lightmapIndex", &Terrain::lightmapIndex)
        .Field("lightmapScaleOffset", &Terrain::lightmapScaleOffset)
        .Field("heightmapPixelError", &Terrain::heightmapPixelError)
        .Field("basemapDistance", &Terrain::basemapDistance)
        .Method("SampleHeight", &Terrain::SampleHeight)
        .Method("SetNeighbors", &Terrain::SetNeighbors)
        .Prop("leftNeighbor", &Terrain::leftNeighbor)
        .Prop("topNeighbor", &Terrain::topNeighbor)
        .Prop("rightNeighbor", &Terrain::rightNeighbor)
        .Prop("bottomNeighbor", &Terrain::bottomNeighbor)
        .StaticProp("activeTerrain", &Terrain::activeTerrain);
    RegisterAssetLoader(".terrain", &LoadTerrainData);
    RegisterQueries();
    GameObject::primitiveBuilder = &BuildPrimitive;
  });
}

const Module& PhysicsModule() {
  static const Module m{"engine.physics", {&RenderModule()}, &RegisterPhysicsTypes};
  return m;
}

}  // namespace engine
