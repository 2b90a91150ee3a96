#pragma once

#include "engine/core/Behaviour.h"
#include "engine/math/Vector2.h"

// A sprite-sheet animation on its renderer's material: tile_x × tile_y tiles, read top row first
// and left to right, each shown for cycle / (tile_x × tile_y) seconds (of unscaled time, or of
// the time since the level loaded). At most one tile step a frame; enabling it again restarts at
// tile 0.
class Tiling : public engine::Behaviour {
  MM_OBJECT(Tiling, engine::Behaviour)
 public:
  Tiling() = default;

  float cycle = 1;
  bool ignore_time_scale = false;
  bool random_start = false;
  int tile_x = 2;
  int tile_y = 2;
  int idxTile = 0;
  int numTile = 1;
  bool ready = false;
  engine::Vector2 sizePiece{1, 1};
  float timePiece = 1;
  float timeToStart = 0;

  void ShowTile(int i);

  void Start() override;
  void OnEnable() override;
  void Update() override;
};

void ReflectTiling();
