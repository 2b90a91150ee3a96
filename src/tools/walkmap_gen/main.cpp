// walkmap_gen <folder>: writes the sample field's PvP grid (field_pvp.bytes) into the folder, for
// the sample package: 2 x 2 cells with the east half a PvP zone. The field's walk map is baked
// from its outlines by walkmap_bake.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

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
  return Write(folder / "field_pvp.bytes", FieldPvpGrid()) ? 0 : 1;
}
