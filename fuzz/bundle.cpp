// Bundle files as the package or a downloaded patch holds them: opened, every asset loaded
// through the loader registry, templates instantiated, then unloaded.
#include "FuzzSupport.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/GameObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Session session;
  engine::Bundle* bundle = engine::Bundle::LoadFromMemory(std::vector<uint8_t>(data, data + size));
  if (!bundle) return 0;
  engine::Ref<engine::Bundle> self(bundle);
  for (engine::Object* asset : bundle->LoadAllAssets())
    if (auto* go = dynamic_cast<engine::GameObject*>(asset)) engine::Instantiate(go);
  for (const std::string& scene : bundle->GetAllScenePaths()) {
    std::vector<uint8_t> bytes;
    std::string error;
    bundle->ReadEntry(scene, bytes, error);
  }
  if (engine::Bundle* b = self.get()) b->Unload(true);
  return 0;
}
