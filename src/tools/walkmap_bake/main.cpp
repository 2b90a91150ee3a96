// walkmap_bake <outline.txt> <walk map file>: bakes a map's outlines (walkable ground, obstacles,
// jump, fly-only, door and multilayer areas; see walkmap/tools/OutlineText.h) into its walk map:
// triangles with area types and corner normals, neighbour links, the cell grid and the
// multilayer bitmap, with the outlines as collider lines and areas. Exits 1 on unreadable or
// unbakeable input and when the triangulation reported errors.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "tools/walkmap_bake/WalkMapBake.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: walkmap_bake <outline.txt> <walk map file>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "walkmap_bake: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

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
    std::fprintf(stderr, "walkmap_bake: %s: the triangulation reported %d errors; nothing written\n", argv[1], errors);
    return 1;
  }

  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "walkmap_bake: could not write %s\n", argv[2]);
    return 1;
  }
  std::size_t walkable = 0;
  for (const SceneData::Triangle& t : baked.Triangles) walkable += t.AreaType == SceneData::AreaTypeEnum::Move;
  std::printf("walkmap_bake: %s: %zu triangles (%zu walkable), %d x %d cells\n", argv[2], baked.Triangles.size(),
              walkable, baked.TriangleRects.SizeX, baked.TriangleRects.SizeY);
  return 0;
}
