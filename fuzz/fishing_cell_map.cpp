// Fishing cell maps (the map rows' "ClientFishData" files) and the lookups made of them.
#include "FuzzSupport.h"
#include "gameplay/FishingData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Session session;
  fuzz::Input in(data, size);
  const engine::Vector2 p(in.Byte() * 0.75f - 16, in.Byte() * 0.75f - 16);
  std::span<const uint8_t> file = in.TakeBytes();
  FishingData grid;
  if (!grid.LoadData(file)) return 0;
  grid.GetPosFishing(p);
  grid.GetPosFishing(engine::Vector2(31.5f, 0.5f));
  return 0;
}
