// walkmap_gen <folder>: writes the sample field's walk map (field_walk.bytes) and PvP grid
// (field_pvp.bytes) into the folder, for the sample package.
//
// The field is 28 x 28 units of walkable ground in squares of 4, around the house whose 4 x 4
// footprint at (8..12, 8..12) is blocked and marked a house zone; the PvP grid is 2 x 2 with
// the east half a PvP zone.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tools/walkmap_gen/WalkMapWriter.h"

namespace {

using engine::Vector2;

constexpr int kSize = 28;
constexpr int kSquare = 4;
constexpr float kHouse0 = 8, kHouse1 = 12;

std::vector<uint8_t> FieldWalkMap() {
  walkgen::WalkMapWriter w(kSize, kSize);
  for (int x = 0; x < kSize; x += kSquare)
    for (int y = 0; y < kSize; y += kSquare)
      if (!(x == kHouse0 && y == kHouse0))
        w.AddRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + kSquare),
                  static_cast<float>(y + kSquare));
  w.LinkNeighbours();
  w.FillCells();
  w.AddBoxArea(0, 0, 0, 0, kSize, kSize);                          // the field's outline
  w.AddBoxArea(1, 0, kHouse0, kHouse0, kHouse1, kHouse1);          // the house's walls
  w.SetLayerBitmap(static_cast<uint16_t>((kSize + 15) / 16), kSize + 1);
  for (int x = static_cast<int>(kHouse0); x < static_cast<int>(kHouse1); ++x)
    for (int y = static_cast<int>(kHouse0); y < static_cast<int>(kHouse1); ++y) w.SetLayer(x, y, 1);
  return w.Bytes();
}

std::vector<uint8_t> FieldPvpGrid() {
  const int32_t nx = 2, nz = 2;
  std::vector<uint8_t> out(8);
  std::memcpy(out.data(), &nx, 4);
  std::memcpy(out.data() + 4, &nz, 4);
  out.insert(out.end(), {0, 0, 1, 1});  // x outer: the west cells 0, the east cells 1
  return out;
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
  return Write(folder / "field_walk.bytes", FieldWalkMap()) && Write(folder / "field_pvp.bytes", FieldPvpGrid()) ? 0 : 1;
}
