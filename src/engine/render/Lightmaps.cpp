/*
 * Stores the baked light maps in RenderState and flags renderers for static batching. The light
 * map list is returned by value but holds shared pointers: adding or removing entries in the
 * result needs set_lightmaps to take effect, while editing an entry changes the stored one at
 * once. Combine only sets flags and merges no geometry.
 */
#include "engine/render/Lightmaps.h"

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/render/RenderState.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"

namespace engine {

std::vector<std::shared_ptr<LightmapData>> LightmapSettings::lightmaps() { return RenderState::Get().lightmaps; }

void LightmapSettings::set_lightmaps(std::vector<std::shared_ptr<LightmapData>> maps) {
  RenderState::Get().lightmaps = std::move(maps);
}

int StaticBatchingUtility::Combine(GameObject* root) {
  if (!root) {
    LogError("StaticBatchingUtility.Combine: no root object");
    return 0;
  }
  int marked = 0;
  for (MeshRenderer* r : root->GetComponentsInChildren<MeshRenderer>(true)) {
    r->isPartOfStaticBatch = true;
    // Renderers marked earlier count again, so a repeated call on an unchanged tree returns the
    // same number.
    ++marked;
  }
  return marked;
}

void ReflectLightmaps() {
  Reflect<LightmapData>()
      .Constructor<>()
      .Field("lightmapColor", &LightmapData::lightmapColor)
      .Field("lightmapDir", &LightmapData::lightmapDir);
  Reflect<LightmapSettings>(DeclareStaticClass("LightmapSettings"))
      .StaticProp("lightmaps", &LightmapSettings::lightmaps, &LightmapSettings::set_lightmaps);
  Reflect<StaticBatchingUtility>(DeclareStaticClass("StaticBatchingUtility"))
      .Static("Combine", &StaticBatchingUtility::Combine);
}

}  // namespace engine
