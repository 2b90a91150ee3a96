#include "engine/physics/PhysicsTypes.h"

#include <mutex>

#include "engine/physics/Collider.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderTypes.h"

namespace engine {

namespace {

constexpr uint32_t kSer = Serialized | LuaRead | LuaWrite;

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
        .Prop("bounds", &Collider::bounds);
    Reflect<BoxCollider>().Field("center", &BoxCollider::center).Field("size", &BoxCollider::size);
    Reflect<SphereCollider>().Field("center", &SphereCollider::center).Field("radius", &SphereCollider::radius);
    Reflect<CapsuleCollider>()
        .Field("center", &CapsuleCollider::center)
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
    Reflect<MeshCollider>().Field("sharedMesh", &MeshCollider::sharedMesh).Field("convex", &MeshCollider::convex);
    GameObject::primitiveBuilder = &BuildPrimitive;
  });
}

}  // namespace engine
