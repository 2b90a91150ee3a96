/*
 * Places a height grid in the scene, keeps the running engine's list of enabled terrains and loads
 * grids from JSON. OnEnable appends a terrain to that list and OnDisable erases it, so
 * activeTerrain can search from the back. SampleHeight turns a world point into fractions of the
 * grid's size and leaves clamping and blending to TerrainData. The loader checks its input before
 * it creates an object, so bad data leaves none behind.
 */
#include "engine/physics/Terrain.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/AssetJson.h"

namespace engine {

namespace {

// The enabled terrains of one engine run, oldest enabled first.
struct EnabledTerrains {
  std::vector<Terrain*> list;
};

// Null when no engine is current; callers check for it, so enabling or disabling a terrain then
// records nothing.
EnabledTerrains* Enabled() {
  Engine* e = Engine::Current();
  return e ? &e->services.Get<EnabledTerrains>() : nullptr;
}

}  // namespace

float Terrain::SampleHeight(const Vector3& worldPosition) const {
  const TerrainData* data = terrainData.get();
  if (!data) return 0;
  Vector3 corner = transform()->position();
  Vector3 size = data->size();
  // With the corner at x = 10 and a width of 200, a world x of 60 gives (60 - 10) / 200 = 0.25.
  // The divisions rely on set_size refusing a width or length of zero.
  return data->GetInterpolatedHeight((worldPosition.x - corner.x) / size.x, (worldPosition.z - corner.z) / size.z);
}

void Terrain::SetNeighbors(Terrain* left, Terrain* top, Terrain* right, Terrain* bottom) {
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
}

Terrain* Terrain::activeTerrain() {
  EnabledTerrains* enabled = Enabled();
  if (!enabled) return nullptr;
  // A terrain marked for destruction can still be listed, so it is passed over for the next older
  // one.
  for (auto it = enabled->list.rbegin(); it != enabled->list.rend(); ++it)
    if (!(*it)->destroyMarked()) return *it;
  return nullptr;
}

void Terrain::OnEnable() {
  if (EnabledTerrains* enabled = Enabled()) enabled->list.push_back(this);
}

void Terrain::OnDisable() {
  if (EnabledTerrains* enabled = Enabled()) std::erase(enabled->list, this);
}

Object* LoadTerrainData(const AssetLoadContext& ctx, std::string& error) {
  using namespace asset_json;
  Json j;
  if (!ParseObject(ctx.bytes, j, error)) return nullptr;
  try {
    auto sizeIt = j.find("size");
    // Errors thrown in this block end in the handler below, which turns them into the error text
    // and a null result.
    if (sizeIt == j.end()) throw Error("size: a terrain needs a size");
    Vector3 size = ToVector3(*sizeIt, "size");
    if (!std::isfinite(size.x) || !std::isfinite(size.y) || !std::isfinite(size.z) || size.x <= 0 || size.z <= 0 ||
        size.y < 0)
      throw Error("size: width and length must be positive, height not negative");
    int resolution = Int(j, "heightmapResolution", 0);
    if (resolution < 2 || resolution > 4097) throw Error("heightmapResolution: must lie in 2..4097");
    auto heightsIt = j.find("heights");
    if (heightsIt == j.end() || !heightsIt->is_array()) throw Error("heights: expected an array");
    const auto count = static_cast<std::size_t>(resolution) * static_cast<std::size_t>(resolution);
    if (heightsIt->size() != count)
      throw Error("heights: expected " + std::to_string(count) + " values, got " + std::to_string(heightsIt->size()));
    std::vector<float> heights;
    heights.reserve(count);
    for (const Json& h : *heightsIt) {
      if (!h.is_number()) throw Error("heights: expected numbers");
      float v = h.get<float>();
      // Stricter than SetHeights, which clamps: a height of 1.2 fails the load here instead of
      // becoming 1.
      if (!std::isfinite(v) || v < 0 || v > 1) throw Error("heights: each must be a fraction in 0..1");
      heights.push_back(v);
    }
    // The checks above cover the ones in set_size and SetHeights, so neither refuses these values
    // and the result of SetHeights needs no test.
    auto* data = Object::New<TerrainData>();
    data->set_name(AssetStem(ctx.name));
    data->set_size(size);
    data->SetHeights(resolution, heights);
    return data;
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

void ReflectTerrain() {
  Reflect<Terrain>()
      .Field("terrainData", &Terrain::terrainData)
      .Field("lightmapIndex", &Terrain::lightmapIndex)
      .Field("lightmapScaleOffset", &Terrain::lightmapScaleOffset)
      .Field("heightmapPixelError", &Terrain::heightmapPixelError)
      .Field("basemapDistance", &Terrain::basemapDistance)
      .Method("SampleHeight", &Terrain::SampleHeight)
      .Method("SetNeighbors", &Terrain::SetNeighbors)
      .Prop("leftNeighbor", &Terrain::leftNeighbor)
      .Prop("topNeighbor", &Terrain::topNeighbor)
      .Prop("rightNeighbor", &Terrain::rightNeighbor)
      .Prop("bottomNeighbor", &Terrain::bottomNeighbor)
      .StaticProp("activeTerrain", &Terrain::activeTerrain);
}

}  // namespace engine
