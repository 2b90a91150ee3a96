/*
 * Builds the neighbour links between terrain tiles in two passes started by Awake. The first pass
 * sends each child through Place, which turns its name into a cell of `datas` and copies its
 * light-map values. The second reads the cells back through Tile and sets the links, so it can
 * only start once every child is placed. An error in the first pass returns before any link is
 * made.
 */
#include "walkmap/TerrainCombine.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"

using engine::Terrain;

namespace {

// The decimal digit at `at`, or -1.
int32_t DigitAt(const std::string& name, std::size_t at) {
  // The length test comes first, so a short name gives -1 and is not read past its end.
  if (name.size() <= at || name[at] < '0' || name[at] > '9') return -1;
  return name[at] - '0';
}

void CombineError(const std::string& what) { engine::LogError("TerrainCombine: " + what + "; the tiles are not linked"); }

}  // namespace

void TerrainCombine::Awake() {
  // Destroyed only on success; after a failure `datas` may hold the tiles placed before the bad
  // child.
  if (Combine()) Object::Destroy(this);
}

bool TerrainCombine::Combine() {
  // Cleared before the counts are checked, so a refused grid leaves no tiles of an earlier run
  // behind.
  datas.clear();
  // A negative count must stop here, as the cast to size_t below would make it huge. Zero passes:
  // the grid then has no cells, and any child with a terrain fails in Place.
  if (Xcount < 0 || Ycount < 0 || Xcount > MaxCount || Ycount > MaxCount) {
    CombineError("a grid of " + std::to_string(Xcount) + " x " + std::to_string(Ycount) +
                 " tiles cannot be named (0 to 10 along each index)");
    return false;
  }
  datas.resize(static_cast<std::size_t>(Xcount) * static_cast<std::size_t>(Ycount));
  for (engine::Transform* child : transform()->children()) {
    const std::string& name = child->gameObject()->name();
    Terrain* tile = child->gameObject()->GetComponent<Terrain>();
    if (!tile) {
      CombineError("the child \"" + name + "\" has no terrain");
      return false;
    }
    if (!Place(*tile, name)) return false;
  }
  for (int32_t a = 0; a < Xcount; ++a) {
    for (int32_t b = 0; b < Ycount; ++b) {
      Terrain* tile = Tile(a, b);
      if (!tile) {
        engine::LogWarning("TerrainCombine: no tile landed in cell (" + std::to_string(a) + ", " + std::to_string(b) +
                           "); its neighbours have no link there");
        // An empty cell is only warned about, so Combine still returns true.
        continue;
      }
      // Border tiles need no special case, since Tile gives null outside the grid. In a 3 x 2
      // grid, tile (0, 1) gets null, null, (1, 1) and (0, 0).
      tile->SetNeighbors(Tile(a - 1, b), Tile(a, b + 1), Tile(a + 1, b), Tile(a, b - 1));
    }
  }
  return true;
}

bool TerrainCombine::Place(Terrain& tile, const std::string& name) {
  // "Terrain_2_1" gives a = 2 and b = 1; characters after position 10 are ignored.
  const int32_t a = DigitAt(name, 8), b = DigitAt(name, 10);
  if (name.size() < 11 || a < 0 || b < 0) {
    CombineError("the child \"" + name + "\" has no grid digits at positions 8 and 10");
    return false;
  }
  if (a >= Xcount || b >= Ycount) {
    CombineError("the child \"" + name + "\" names cell (" + std::to_string(a) + ", " + std::to_string(b) +
                 ") outside the grid of " + std::to_string(Xcount) + " x " + std::to_string(Ycount));
    return false;
  }
  // With Ycount 4, cell (2, 1) is slot 2 * 4 + 1 = 9. A second child naming the same cell replaces
  // the first here.
  datas[static_cast<std::size_t>(a * Ycount + b)] = &tile;
  // A scale-and-offset list shorter than the slot list leaves the tiles past its end as they were.
  const std::size_t k = static_cast<std::size_t>(b + a * Ycount);
  if (k < LightMapIndex.size() && k < LightMapScaleOffset.size()) {
    tile.lightmapIndex = LightMapIndex[k];
    tile.lightmapScaleOffset = LightMapScaleOffset[k];
  }
  return true;
}

Terrain* TerrainCombine::Tile(int32_t a, int32_t b) const {
  // Each index is checked by itself, because a slot number alone can hide an overrun: with Ycount
  // 4, (0, 4) would land on slot 4, which is cell (1, 0).
  if (a < 0 || b < 0 || a >= Xcount || b >= Ycount) return nullptr;
  const std::size_t k = static_cast<std::size_t>(a * Ycount + b);
  // The counts are public and can differ from the size `datas` was given, as before the first
  // Combine.
  return k < datas.size() ? datas[k].get() : nullptr;
}

void ReflectTerrainCombine() {
  // Set when a scene is authored; scripts have no use for them.
  engine::Reflect<TerrainCombine>()
      .Field("Xcount", &TerrainCombine::Xcount, engine::Serialized)
      .Field("Ycount", &TerrainCombine::Ycount, engine::Serialized)
      .Field("LightMapIndex", &TerrainCombine::LightMapIndex, engine::Serialized)
      .Field("LightMapScaleOffset", &TerrainCombine::LightMapScaleOffset, engine::Serialized);
  engine::Reflect<TerrainAreaBind>().Field("Points", &TerrainAreaBind::Points, engine::Serialized);
}
