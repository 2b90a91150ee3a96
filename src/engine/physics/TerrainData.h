#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Vector3.h"

namespace engine {

// A square grid of heights: `heightmapResolution` samples a side spread over size.x by size.z,
// each a fraction of size.y. Row-major by z, then x.
class TerrainData : public Object {
  MM_OBJECT(TerrainData, Object)
 public:
  TerrainData() : Object("TerrainData") {}

  int heightmapResolution() const { return resolution_; }
  Vector3 size() const { return size_; }
  void set_size(const Vector3& s);
  // Replaces the grid: `resolution` squared fractions in [0, 1] (clamped); false, with an error and
  // the grid kept, for a resolution below 2 or above 4097, a wrong count or non-finite heights.
  bool SetHeights(int resolution, const std::vector<float>& heights);
  const std::vector<float>& heights() const { return heights_; }

  // The world height of sample (x, z); 0 outside the grid.
  float GetHeight(int x, int z) const;
  // The bilinear height at fractions (0..1) of the width and length.
  float GetInterpolatedHeight(float x, float z) const;
  // Sample spacing along x and z.
  float cellWidth() const { return size_.x / static_cast<float>(resolution_ - 1); }
  float cellLength() const { return size_.z / static_cast<float>(resolution_ - 1); }
  float maxHeight() const { return maxHeight_; }
  float minHeight() const { return minHeight_; }

 private:
  int resolution_ = 2;
  Vector3 size_{1, 1, 1};
  std::vector<float> heights_ = std::vector<float>(4, 0.0f);
  float minHeight_ = 0, maxHeight_ = 0;
  void Measure();
};

}  // namespace engine
