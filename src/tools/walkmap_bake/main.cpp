// walkmap_bake <outline.txt> <walk map file> [<placement in> <placement out>]: bakes a map's
// outlines (walkable ground, obstacles, jump, fly-only, door and multilayer areas, way points
// and their links; see walkmap/tools/OutlineText.h) into its walk map: triangles with area types
// and corner normals, neighbour links, the cell grid, the way points with their pair-length
// table and the multilayer bitmap, with the outlines as collider lines and areas. With a
// placement text, it is read, written out again and read back as a check. Exits 1 on
// unreadable or unbakeable input and when the bake reported errors.
#include <cstdio>
#include <span>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "tools/walkmap_bake/WalkMapBake.h"
#include "walkmap/tools/SceneTerrainObjData.h"
#include "walkmap/tools/ToolFiles.h"

namespace {

bool ReadAll(const char* path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

std::span<const uint8_t> AsBytes(const std::string& text) { return {reinterpret_cast<const uint8_t*>(text.data()), text.size()}; }

// Reads the placement text, writes it out and reads the written file back; both reads must agree.
bool RewritePlacement(const char* in, const char* out) {
  std::string text;
  SceneTerrainObjData placement, check;
  if (!ReadAll(in, text)) {
    std::fprintf(stderr, "walkmap_bake: cannot read %s\n", in);
    return false;
  }
  if (!placement.LoadData(AsBytes(text)) || !placement.SaveData(out)) return false;
  if (!ReadAll(out, text) || !check.LoadData(AsBytes(text)) || check.Text() != placement.Text()) {
    std::fprintf(stderr, "walkmap_bake: %s does not read back as written\n", out);
    return false;
  }
  std::printf("walkmap_bake: %s: %zu monsters, %zu scene items, %zu function objects, %zu teleports, %zu mines\n", out,
              check.monsterObjs.size(), check.sceneItemObjs.size(), check.funcObjs.size(), check.teleportObjs.size(),
              check.mineObjs.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: walkmap_bake <outline.txt> <walk map file> [<placement in> <placement out>]\n");
    return 2;
  }
  std::string text;
  if (!ReadAll(argv[1], text)) {
    std::fprintf(stderr, "walkmap_bake: cannot read %s\n", argv[1]);
    return 1;
  }

  engine::ResetLogCounts();
  std::vector<uint8_t> bytes;
  std::string error;
  SceneData baked;
  if (!walkbake::Bake(text, bytes, error, &baked)) {
    std::fprintf(stderr, "walkmap_bake: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  const int errors = engine::GetLogCounts().errors;
  if (errors > 0) {
    std::fprintf(stderr, "walkmap_bake: %s: the bake reported %d errors; nothing written\n", argv[1], errors);
    return 1;
  }

  if (!ToolFiles::ReplaceFile(argv[2], bytes, error)) {
    std::fprintf(stderr, "walkmap_bake: %s\n", error.c_str());
    return 1;
  }
  std::size_t walkable = 0;
  for (const SceneData::Triangle& t : baked.Triangles) walkable += t.AreaType == SceneData::AreaTypeEnum::Move;
  std::size_t routed = 0;
  for (uint16_t length : baked.WayPointPathLength) routed += length > 0;
  std::printf("walkmap_bake: %s: %zu triangles (%zu walkable), %d x %d cells, %zu way points, %zu of %zu pairs routed\n",
              argv[2], baked.Triangles.size(), walkable, baked.TriangleRects.SizeX, baked.TriangleRects.SizeY,
              baked.WayPoints.size(), routed, baked.WayPointPathLength.size());
  if (argc == 5 && !RewritePlacement(argv[3], argv[4])) return 1;
  return 0;
}
