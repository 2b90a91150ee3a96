/*
 * Parses a grid of one-byte cells from memory and looks up the cell under a map point. LoadData
 * finishes its checks before it changes a member, and lookups scale by the extents the caller
 * passes in, since the grid stores only its cell counts.
 */
#include "walkmap/PvpAreaData.h"


namespace {

int32_t ReadInt32(std::span<const uint8_t> bytes, std::size_t at) {
  uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = (v << 8) | bytes[at + static_cast<std::size_t>(k)];
  return static_cast<int32_t>(v);
}

// The cell index of a coordinate, or -1 off the grid; NaN and infinities are off the grid.
int32_t CellIndex(float coordinate, int32_t extent, int32_t cells) {
  const float f = coordinate / static_cast<float>(extent) * static_cast<float>(cells);
  // The negated comparisons make NaN fail, and the range keeps the cast below defined. Coordinate
  // 50 of extent 200 over 8 cells gives 2.0, so cell 2; with 0 cells nothing passes.
  if (!(f > -1.0f) || !(f < static_cast<float>(cells))) return -1;
  return static_cast<int32_t>(f);
}

}  // namespace

bool PvpAreaData::LoadData(std::span<const uint8_t> bytes, std::string& error) {
  if (bytes.size() < 8) {
    error = "the grid header needs 8 bytes, the file has " + std::to_string(bytes.size());
    return false;
  }
  const int32_t nx = ReadInt32(bytes, 0);
  const int32_t nz = ReadInt32(bytes, 4);
  if (nx < 0 || nz < 0) {
    error = "the grid size " + std::to_string(nx) + " x " + std::to_string(nz) + " is negative";
    return false;
  }
  // Multiplied in 64 bits because the product of two int32 sizes can overflow 32.
  const uint64_t cells = static_cast<uint64_t>(nx) * static_cast<uint64_t>(nz);
  if (cells > bytes.size() - 8) {
    error = "the grid " + std::to_string(nx) + " x " + std::to_string(nz) + " needs " + std::to_string(cells) +
            " cell bytes, the file has " + std::to_string(bytes.size() - 8);
    return false;
  }
  Datas.assign(bytes.begin() + 8, bytes.begin() + 8 + static_cast<std::ptrdiff_t>(cells));
  nx_ = nx;
  nz_ = nz;
  loaded_ = true;
  return true;
}

uint8_t PvpAreaData::GetPosPvpState(engine::Vector2 pos, int32_t width, int32_t height) const {
  if (!loaded_) return 0;
  const int32_t i = CellIndex(pos.x, width, nx_);
  const int32_t j = CellIndex(pos.y, height, nz_);
  if (i < 0 || j < 0) return 0;
  // With nz_ = 4, cell (2, 3) is byte 2 * 4 + 3 = 11.
  return Datas[static_cast<std::size_t>(i) * static_cast<std::size_t>(nz_) + static_cast<std::size_t>(j)];
}
