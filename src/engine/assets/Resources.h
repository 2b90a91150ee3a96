#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/assets/AsyncOperation.h"
#include "engine/core/Object.h"

namespace engine {

class GameObject;

// Assets built into the package: the bundle "builtin.bytes" in the streaming folder, opened on
// first use. Paths are given without the "assets/" prefix and without extension ("3").
class Resources {
 public:
  static Object* Load(std::string_view path, const ClassInfo* type = nullptr);
  template <class T>
  static T* Load(std::string_view path) {
    return static_cast<T*>(Load(path, &T::StaticClass()));
  }
  // Destroys a loaded asset; its references read null afterwards.
  static void UnloadAsset(Object* asset);
  // Counted only; unused assets are not tracked.
  static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
  static int unloadUnusedAssetsCalls();
};

// The assets an object template uses, over the template and its active descendants: particle
// renderers' shared material, then mesh renderers' and skinned mesh renderers' shared
// materials, mesh filters' shared meshes, legacy animation state clips, and animator
// controllers followed by their clips. Null entries are left out; an asset used twice is
// listed twice. Read through the registry, so the render and animation classes are found by
// name.
std::vector<Object*> CollectDependencies(GameObject* root);

}  // namespace engine
