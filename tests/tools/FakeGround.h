#pragma once

#include <functional>

#include "tools/editors/EditorGround.h"

namespace edittest {

// Ground given by functions of the ground-plane point: its height and normal, the multi-layer
// floor (the same ground unless set) and whether the forward ray hits. Counts its queries.
struct FakeGround final : editors::EditorGround {
  std::function<float(engine::Vector2)> height = [](engine::Vector2) { return 0.0f; };
  std::function<engine::Vector3(engine::Vector2)> normal = [](engine::Vector2) { return engine::Vector3::up(); };
  std::function<float(engine::Vector2)> floorHeight;
  bool rayHits = false;
  int queries = 0;

  engine::Vector3 HeightLowest(engine::Vector2 g) override {
    ++queries;
    return {g.x, height(g), g.y};
  }
  void HeightAndNormal(engine::Vector3 p, float& h, engine::Vector3& n) override {
    ++queries;
    h = height({p.x, p.z});
    n = normal({p.x, p.z});
  }
  void HeightAndNormalMultiLayer(engine::Vector3 p, float, float& h, engine::Vector3& n) override {
    ++queries;
    h = floorHeight ? floorHeight({p.x, p.z}) : height({p.x, p.z});
    n = normal({p.x, p.z});
  }
  bool ForwardRayHits(engine::Vector3, engine::Vector3, float) override { return rayHits; }
};

}  // namespace edittest
