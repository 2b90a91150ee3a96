#pragma once

#include <span>
#include <string>

#include "engine/assets/AssetLoaders.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/physics/TerrainData.h"

namespace engine {

// A terrain tile in the scene: its height grid, where its corner stands (the object's position;
// rotation and scale play no part), its light map and its links to the tiles around it.
class Terrain : public Behaviour {
  MM_OBJECT(Terrain, Behaviour)
 public:
  Terrain() = default;

  Ref<TerrainData> terrainData;
  int lightmapIndex = -1;
  Vector4 lightmapScaleOffset{1, 1, 0, 0};
  float heightmapPixelError = 5;
  float basemapDistance = 1000;

  // The bilinear height of the grid under a world point, measured from the terrain's own position
  // (add its y for the world height); points beyond the edge read the edge. 0 without data.
  float SampleHeight(const Vector3& worldPosition) const;

  // Links this tile to its neighbours (any may be null); the links are kept as given.
  void SetNeighbors(Terrain* left, Terrain* top, Terrain* right, Terrain* bottom);
  Terrain* leftNeighbor() const { return left_.get(); }
  Terrain* topNeighbor() const { return top_.get(); }
  Terrain* rightNeighbor() const { return right_.get(); }
  Terrain* bottomNeighbor() const { return bottom_.get(); }

  // The most recently enabled terrain of the running engine that is still active and enabled.
  static Terrain* activeTerrain();

  void OnEnable() override;
  void OnDisable() override;

 private:
  Ref<Terrain> left_, top_, right_, bottom_;
};

// ".terrain" assets: {"size": [x, y, z], "heightmapResolution": n, "heights": [n * n fractions]},
// rows by z, then x. Null with `error` set for bad data.
Object* LoadTerrainData(const AssetLoadContext& ctx, std::string& error);

}  // namespace engine
