#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"
#include "engine/physics/Terrain.h"

// Joins a large scene's terrain tiles, the children of the object it sits on. When it is created
// (a map scene loads) it files each child's tile into an Xcount x Ycount grid by its name (the
// digit at position 8 is the first index, the digit at position 10 the second), hands each tile
// its light-map slot and scale-and-offset, links every tile to its left, top, right and bottom
// neighbours and removes itself. A bad name stops it with an error: the tiles handled so far keep
// their light-map settings, nothing is linked and the component stays.
class TerrainCombine : public engine::Behaviour {
  MM_OBJECT(TerrainCombine, engine::Behaviour)
 public:
  // Names carry one digit per index.
  static constexpr int32_t MaxCount = 10;

  int32_t Xcount = 0;
  int32_t Ycount = 0;
  // Per tile, at k = second index + first index * Ycount; empty when the scene carries none.
  std::vector<int32_t> LightMapIndex;
  std::vector<engine::Vector4> LightMapScaleOffset;

  // The grid of the last combining, cell (a, b) at a * Ycount + b; null where no tile landed.
  std::vector<engine::Ref<engine::Terrain>> datas;

  void Awake() override;

  // Files, lights and links the children's tiles; false (with the error logged) when a child
  // cannot be placed.
  bool Combine();
  engine::Terrain* Tile(int32_t a, int32_t b) const;

 private:
  bool Place(engine::Terrain& tile, const std::string& name);
};

// A list of ground-plane points kept with a terrain when a scene is authored; the game reads it
// nowhere.
class TerrainAreaBind : public engine::Behaviour {
  MM_OBJECT(TerrainAreaBind, engine::Behaviour)
 public:
  std::vector<engine::Vector2> Points;
};

// Declares both to the reflection registry, so scene files can carry them.
void ReflectTerrainCombine();
