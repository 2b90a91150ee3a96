#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/ClassInfo.h"
#include "engine/math/Vector2.h"
#include "walkmap/WalkMapPorts.h"

// A map's fishable cells: one bit per 1 x 1 cell, 32 cells along world x to a word. The file is
// little-endian: the block count A along x and the cell count B along z (uint16 each), then
// A x B int32 words block by block; bit k of word (i, j) is the cell x = 32 i + k, z = j.
class FishingData : public IFishingMap {
  MM_SHARED(FishingData)
 public:
  // Builds the grid. A file shorter than its counts announce is refused with an error and
  // leaves no grid (false); bytes after the last word are ignored.
  bool LoadData(std::span<const uint8_t> bytes);
  // Whether the cell under the ground point (world x, world z) is fishable; false without a grid
  // and outside it (negative coordinates included).
  bool GetPosFishing(engine::Vector2 pos) const override;

  bool Loaded() const { return loaded_; }
  uint16_t BlockCount() const { return blocks_; }
  uint16_t RowCount() const { return rows_; }

 private:
  bool loaded_ = false;
  uint16_t blocks_ = 0;  // A
  uint16_t rows_ = 0;    // B
  std::vector<uint32_t> Datas;  // word (i, j) at i * B + j
};
