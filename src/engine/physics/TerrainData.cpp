/*
 * Stores a square grid of height fractions and answers height queries by scaling them with size.y.
 * Both setters check their whole input before changing anything, then call Measure so that the
 * cached lowest and highest heights match the grid and size. Interpolated queries blend four
 * samples read through GetHeight.
 */
#include "engine/physics/TerrainData.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Reflect.h"
#include "engine/log/Log.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

void TerrainData::set_size(const Vector3& s) {
  if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(s.z) || s.x <= 0 || s.z <= 0 || s.y < 0) {
    LogError("TerrainData.size: " + std::to_string(s.x) + ", " + std::to_string(s.y) + ", " + std::to_string(s.z) +
             " is not a usable size; kept the old one");
    return;
  }
  size_ = s;
  // The cached heights are already scaled, so a new size.y changes them even though the fractions
  // stay.
  Measure();
}

bool TerrainData::SetHeights(int resolution, const std::vector<float>& heights) {
  if (resolution < 2 || resolution > 4097) {
    LogError("TerrainData.SetHeights: resolution " + std::to_string(resolution) + " is outside 2..4097");
    return false;
  }
  const auto count = static_cast<std::size_t>(resolution) * static_cast<std::size_t>(resolution);
  if (heights.size() != count) {
    LogError("TerrainData.SetHeights: expected " + std::to_string(count) + " heights, got " +
             std::to_string(heights.size()));
    return false;
  }
  if (std::any_of(heights.begin(), heights.end(), [](float h) { return !std::isfinite(h); })) {
    LogError("TerrainData.SetHeights: a height is not a finite number");
    return false;
  }
  resolution_ = resolution;
  heights_.resize(count);
  // std::clamp passes NaN through, so the finite check has to come before this.
  std::transform(heights.begin(), heights.end(), heights_.begin(), [](float h) { return std::clamp(h, 0.0f, 1.0f); });
  Measure();
  return true;
}

void TerrainData::Measure() {
  // The dereferences need a non-empty grid: it starts with 4 samples, and SetHeights takes no
  // fewer. Fractions from 0.2 to 0.7 with size.y = 10 give 2 and 7.
  auto [lo, hi] = std::minmax_element(heights_.begin(), heights_.end());
  minHeight_ = *lo * size_.y;
  maxHeight_ = *hi * size_.y;
}

float TerrainData::GetHeight(int x, int z) const {
  if (x < 0 || z < 0 || x >= resolution_ || z >= resolution_) return 0;
  // At resolution 3, sample (1, 2) is at index 2 * 3 + 1 = 7.
  return heights_[static_cast<std::size_t>(z) * static_cast<std::size_t>(resolution_) + static_cast<std::size_t>(x)] *
         size_.y;
}

float TerrainData::GetInterpolatedHeight(float x, float z) const {
  // Infinity gives 0 here rather than the edge height, and NaN must not reach the integer casts
  // below.
  if (!std::isfinite(x) || !std::isfinite(z)) return 0;
  float fx = std::clamp(x, 0.0f, 1.0f) * static_cast<float>(resolution_ - 1);
  float fz = std::clamp(z, 0.0f, 1.0f) * static_cast<float>(resolution_ - 1);
  // The far edge belongs to the last cell, so ix + 1 stays in the grid: at resolution 5, x = 1
  // gives fx = 4, ix = 3 and u = 1.
  int ix = std::min(static_cast<int>(fx), resolution_ - 2), iz = std::min(static_cast<int>(fz), resolution_ - 2);
  float u = fx - static_cast<float>(ix), v = fz - static_cast<float>(iz);
  float h00 = GetHeight(ix, iz), h10 = GetHeight(ix + 1, iz), h01 = GetHeight(ix, iz + 1),
        h11 = GetHeight(ix + 1, iz + 1);
  return h00 * (1 - u) * (1 - v) + h10 * u * (1 - v) + h01 * (1 - u) * v + h11 * u * v;
}

void ReflectTerrainData() {
  Reflect<TerrainData>()
      .Prop("size", &TerrainData::size, &TerrainData::set_size)
      .Prop("heightmapResolution", &TerrainData::heightmapResolution)
      .Method("SetHeights", &TerrainData::SetHeights)
      .Method("GetHeight", &TerrainData::GetHeight)
      .Method("GetInterpolatedHeight", &TerrainData::GetInterpolatedHeight);
}

}  // namespace engine
