// PvP area grids (the map rows' "ClientPvpAreaDataPve" / "ClientPvpAreaDataPvp" files) and the
// lookups the scripts make of them.
#include <string>

#include "FuzzSupport.h"
#include "walkmap/PvpAreaData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Session session;
  fuzz::Input in(data, size);
  const engine::Vector2 p(in.Byte() * 0.5f - 8, in.Byte() * 0.5f - 8);
  const int32_t width = in.Byte(), height = in.Byte();
  std::span<const uint8_t> file = in.TakeBytes();
  PvpAreaData grid;
  std::string error;
  if (!grid.LoadData(file, error)) return 0;
  grid.GetPosPvpState(p, width, height);
  grid.GetPosPvpState(p, 100, 50);
  return 0;
}
