#pragma once

#include "engine/core/GameObject.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

struct InstantiateOptions {
  Transform* parent = nullptr;
  bool worldPositionStays = true;
  bool usePose = false;  // place the copy at `position` and `rotation` (world)
  Vector3 position{0, 0, 0};
  Quaternion rotation{0, 0, 0, 1};
};

// Copies a template, a live object (with its hierarchy), a component (its object is copied and
// the copy's component returned) or an asset. Every object and component is made first, the
// serialized state is copied (CloneInto) with references into the copied hierarchy remapped and
// references elsewhere (assets) shared, and then the active objects wake in pre-order (Awake,
// then OnEnable, per component). The copy keeps the active flags and is named "<name>(Clone)".
Object* InstantiateObject(Object* original, const InstantiateOptions& options);

template <class T>
T* Instantiate(T* original, Transform* parent = nullptr, bool worldPositionStays = true) {
  InstantiateOptions o;
  o.parent = parent;
  o.worldPositionStays = worldPositionStays;
  return static_cast<T*>(InstantiateObject(original, o));
}

template <class T>
T* Instantiate(T* original, const Vector3& position, const Quaternion& rotation, Transform* parent = nullptr) {
  InstantiateOptions o;
  o.parent = parent;
  o.usePose = true;
  o.position = position;
  o.rotation = rotation;
  return static_cast<T*>(InstantiateObject(original, o));
}

// Copies an asset of a class that is not a game object or component; registered per class by
// the module that owns it (materials, meshes, textures). Null when it cannot.
using AssetCloner = Object* (*)(const Object& original);
void RegisterAssetCloner(const ClassInfo& cls, AssetCloner cloner);

}  // namespace engine
