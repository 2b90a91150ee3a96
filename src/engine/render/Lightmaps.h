#pragma once

#include <memory>
#include <vector>

#include "engine/core/ClassInfo.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"

namespace engine {

// One baked light map: its colour texture and, for directional maps, its direction texture.
struct LightmapData {
  MM_SHARED(LightmapData)
 public:
  Ref<Texture2D> lightmapColor;
  Ref<Texture2D> lightmapDir;
};

// The run's baked light maps, indexed by the renderers' (and terrains') `lightmapIndex`.
class LightmapSettings {
 public:
  static std::vector<std::shared_ptr<LightmapData>> lightmaps();
  static void set_lightmaps(std::vector<std::shared_ptr<LightmapData>> maps);
};

class StaticBatchingUtility {
 public:
  // Marks every mesh renderer under `root` (itself included, inactive ones too) as part of a
  // static batch; returns how many were marked.
  static int Combine(GameObject* root);
};

}  // namespace engine
