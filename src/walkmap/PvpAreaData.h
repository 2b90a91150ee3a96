#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/ClassInfo.h"
#include "engine/math/Vector2.h"

// The PvP area grid of a map: one byte a cell, stretched over the walk map. The file is
// int32 nx, int32 nz, then nx * nz cell bytes, x outer and z inner (little-endian, no header
// beyond that; bytes after the last cell are ignored). The cell values are the scripts'.
class PvpAreaData {
  MM_SHARED(PvpAreaData)

 public:
  // Reads a grid file. A negative size or fewer cell bytes than the header announces is
  // refused: false with the reason in `error`, and the grid stays as it was.
  bool LoadData(std::span<const uint8_t> bytes, std::string& error);

  // The cell under a ground-plane point of a walk map width x height; 0 without a grid and
  // off the grid (indices truncate toward zero, so -0.5 of a cell still reads cell 0).
  uint8_t GetPosPvpState(engine::Vector2 pos, int32_t width, int32_t height) const;

  bool Loaded() const { return loaded_; }
  int32_t SizeX() const { return nx_; }
  int32_t SizeZ() const { return nz_; }

 private:
  bool loaded_ = false;
  int32_t nx_ = 0, nz_ = 0;
  std::vector<uint8_t> Datas;  // x outer, z inner
};
