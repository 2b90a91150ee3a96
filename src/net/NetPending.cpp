/*
 * Answers the scene questions from the resource manager and the map table for as long as no other
 * scene service sits in the current engine's slot.
 */
#include "net/NetPending.h"

#include "core/MapConfig.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "resource/ResourceManager.h"

namespace {

struct Slots {
  engine::ServiceSlot<ISceneState> scene;
};

Slots& Pending() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

bool ISceneState::IsLoading() {
  ResourceManager* rm = ResourceManager::Instance.get();
  return rm && (rm->IsLoadLevel || rm->IsLoadingLevel);
}

int32_t ISceneState::CurSceneType() {
  ResourceManager* rm = ResourceManager::Instance.get();
  MapConfig* maps = MapConfig::Instance.value().get();
  // A load in progress counts as no scene, even if the path already names a map.
  if (!rm || !maps || rm->LoadLevelPath.empty() || IsLoading()) return kSceneTypeNone;
  for (const auto& [id, row] : maps->GetAllTab()) {
    auto* map = dynamic_cast<const MapTab*>(row.get());
    // A map matches by its normal path or, if it has one, by its night path.
    if (map && (map->Path == rm->LoadLevelPath || (!map->PathNight.empty() && map->PathNight == rm->LoadLevelPath)))
      return kSceneTypeScene;
  }
  return kSceneTypeNone;
}

ISceneState& NetPending::Scene() { return Pending().scene.get(); }
void NetPending::SetScene(ISceneState* s) { Pending().scene.set(s); }
