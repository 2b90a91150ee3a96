/*
 * Animates a sprite sheet by moving the texture offset of the renderer's material. Start derives
 * the tile count, tile size and time per tile, which ShowTile and Update depend on. Update
 * advances idxTile against timeToStart, the moment the current tile's time began.
 */
#include "widgets/small/Tiling.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/sys/Random.h"

namespace {
// Null without a renderer; callers then leave the texture alone.
engine::Material* SheetMaterial(engine::GameObject& go) {
  engine::Renderer* r = go.GetComponent<engine::Renderer>();
  return r ? r->material() : nullptr;
}
}  // namespace

void Tiling::Start() {
  ready = true;
  // A sheet needs one tile at least each way.
  tile_x = std::max(1, tile_x);
  tile_y = std::max(1, tile_y);
  numTile = tile_x * tile_y;
  if (random_start) idxTile = engine::Random::Range(0, numTile);
  timePiece = cycle / static_cast<float>(numTile);
  sizePiece = engine::Vector2(1.0f / static_cast<float>(tile_x), 1.0f / static_cast<float>(tile_y));
  if (engine::Material* m = SheetMaterial(*gameObject())) {
    m->set_mainTextureScale(sizePiece);
    // Texture v runs upwards, so the top row sits at 1 minus one tile height: 0.5 for two rows.
    m->set_mainTextureOffset(engine::Vector2(0, 1 - sizePiece.y));
  }
}

void Tiling::OnEnable() {
  // An enable before Start is ignored, as the tile size is not derived yet.
  if (!ready) return;
  idxTile = 0;
  timeToStart = 0;
  ShowTile(0);
}

void Tiling::ShowTile(int i) {
  engine::Material* m = SheetMaterial(*gameObject());
  if (!m) return;
  const int column = i % tile_x;
  const int row = i / tile_x;
  // In a 2 × 2 sheet, tile 3 is column 1, row 1, which gives the offset (0.5, 0).
  m->set_mainTextureOffset(engine::Vector2(sizePiece.x * static_cast<float>(column),
                                           1 - sizePiece.y * static_cast<float>(row + 1)));
}

void Tiling::Update() {
  const float now = ignore_time_scale ? engine::Time::unscaledTime() : engine::Time::timeSinceLevelLoad();
  // Zero marks a clock that has not started; OnEnable sets it to restart the timing here.
  if (timeToStart == 0) {
    ShowTile(idxTile);
    timeToStart = now;
  }
  if (now - timeToStart >= timePiece) {
    idxTile = idxTile + 1 >= numTile ? 0 : idxTile + 1;
    ShowTile(idxTile);
    // Advancing by timePiece instead of jumping to `now` keeps the overshoot. With 0.25 seconds
    // per tile and a start at 10, a step at 10.3 leaves 10.25, so the next is due at 10.5. After a
    // long frame, the missed tiles follow one per frame.
    timeToStart += timePiece;
  }
}

// Set on templates; the scripts do not reach it.
void ReflectTiling() {
  using T = Tiling;
  engine::Reflect<T>()
      .Field("cycle", &T::cycle, engine::Serialized)
      .Field("ignore_time_scale", &T::ignore_time_scale, engine::Serialized)
      .Field("random_start", &T::random_start, engine::Serialized)
      .Field("tile_x", &T::tile_x, engine::Serialized)
      .Field("tile_y", &T::tile_y, engine::Serialized);
}
