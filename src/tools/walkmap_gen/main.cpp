// walkmap_gen <folder>: writes the sample field's PvP grid (field_pvp.bytes) and fishing cell map
// (fish_1001.bytes) into the folder, for the sample package: 2 x 2 PvP cells with the east half a
// PvP zone, and a pond of fishable cells at x 20-24, z 20-24; and the walk map of the meadow, map
// 1002 (meadow_walk.bytes): 24 x 24 of open ground. The field's walk map is baked from its
// outlines by walkmap_bake.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tools/walkmap_gen/WalkMapWriter.h"

namespace {

std::vector<uint8_t> FieldPvpGrid() {
  const int32_t nx = 2, nz = 2;
  std::vector<uint8_t> out(8);
  std::memcpy(out.data(), &nx, 4);
  std::memcpy(out.data() + 4, &nz, 4);
  out.insert(out.end(), {0, 0, 1, 1});  // x outer: the west cells 0, the east cells 1
  return out;
}

// One 32-cell block along x over the field's 28 rows along z; bit k of row j is the cell
// (x = k, z = j).
std::vector<uint8_t> FieldFishingCells() {
  const uint16_t blocks = 1, rows = 28;
  std::vector<uint8_t> out{static_cast<uint8_t>(blocks), static_cast<uint8_t>(blocks >> 8), static_cast<uint8_t>(rows),
                           static_cast<uint8_t>(rows >> 8)};
  for (uint16_t z = 0; z < rows; ++z) {
    uint32_t word = 0;
    if (z >= 20 && z <= 24)
      for (int x = 20; x <= 24; ++x) word |= 1u << x;
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(word >> (8 * b)));
  }
  return out;
}

std::vector<uint8_t> MeadowWalkMap() {
  walkgen::WalkMapWriter w(24, 24);
  w.AddRect(0, 0, 24, 24);
  w.LinkNeighbours();
  w.FillCells();
  return w.Bytes();
}

bool Write(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (out) return true;
  std::fprintf(stderr, "walkmap_gen: could not write %s\n", file.string().c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: walkmap_gen <folder>\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const bool pvp = Write(folder / "field_pvp.bytes", FieldPvpGrid());
  const bool fishing = Write(folder / "fish_1001.bytes", FieldFishingCells());
  const bool meadow = Write(folder / "meadow_walk.bytes", MeadowWalkMap());
  return pvp && fishing && meadow ? 0 : 1;
}
