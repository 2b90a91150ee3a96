/*
 * Sets up the physics library once per process: declares its classes for reflection, hooks in the
 * terrain loader and gives new primitives a collider.
 */
#include "engine/physics/PhysicsTypes.h"

#include <mutex>

#include "engine/physics/Collider.h"
#include "engine/physics/Terrain.h"
#include "engine/physics/TerrainData.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderTypes.h"

namespace engine {

namespace {

void BuildPrimitive(GameObject& go, PrimitiveType type) {
  // Comes first, as Plane and Quad take their collider's mesh from the MeshFilter looked up below.
  AddPrimitiveRenderParts(go, type);
  switch (type) {
    case PrimitiveType::Cube: go.AddComponent<BoxCollider>(); break;
    case PrimitiveType::Sphere: go.AddComponent<SphereCollider>(); break;
    case PrimitiveType::Capsule:
    // A cylinder gets a capsule collider, so its collision shape has rounded ends.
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
    ReflectColliders();
    ReflectTerrainData();
    ReflectTerrain();
    RegisterAssetLoader(".terrain", &LoadTerrainData);
    ReflectRaycastHit();
    ReflectPhysics();
    GameObject::primitiveBuilder = &BuildPrimitive;
  });
}

const Module& PhysicsModule() {
  // Built at the first call, with the render module named as a dependency.
  static const Module m{"engine.physics", {&RenderModule()}, &RegisterPhysicsTypes};
  return m;
}

}  // namespace engine
