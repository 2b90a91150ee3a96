#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class MeshFilter;
class MeshRenderer;
}  // namespace engine

namespace editors {

// A ring of textured quads around its object, drawn with the screen-grab test shader and turning
// one degree a frame about the vertical axis, to try screen-grab effects in a test scene.
class GrabTest : public engine::Behaviour {
  MM_OBJECT(GrabTest, engine::Behaviour)
 public:
  static constexpr const char* kShader = "Vendrake/GrabTest";
  static constexpr const char* kTexture = "Surface/Res/C_daozei/SRDZ_head_N.tga";
  static constexpr float kRingHeight = 2;

  engine::Ref<engine::GameObject> m_Root;
  std::vector<engine::Ref<engine::GameObject>> mItem;
  engine::Ref<engine::MeshFilter> m_MeshFilter;
  engine::Ref<engine::MeshRenderer> m_MeshRender;
  float fangle = 0;

  // `count` quads of side `sz` on a circle of radius `flen` at height 2 under "testroot".
  void Create(int count, float sz, float flen);

  void Update() override;
  void OnDestroy() override;
};

}  // namespace editors
