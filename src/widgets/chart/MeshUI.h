#pragma once

#include <array>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {
class Material;
class Mesh;
class MeshFilter;
class MeshRenderer;
}  // namespace engine

// A six-axis radar chart drawn as a hand-built mesh on its own object: a hexagon whose corners
// sit along their axes at six values from 0 to 1, eased toward new values over 0.8 s of game
// time. At value 1 the hexagon has radius 6 local units; the object's scale makes the full chart
// 214 × 186 UI units.
class MeshUI : public engine::Behaviour {
  MM_OBJECT(MeshUI, engine::Behaviour)
 public:
  static constexpr int kAxes = 6;
  static constexpr float kEaseSeconds = 0.8f;
  static constexpr const char* kShader = "QZ/MeshUI";

  MeshUI() = default;

  engine::Ref<engine::MeshFilter> mMeshFilter;
  engine::Ref<engine::MeshRenderer> mMeshRenderer;
  engine::Vector3 mPoint_1, mPoint_2, mPoint_3, mPoint_4, mPoint_5, mPoint_6;
  engine::Vector3 mOrigin{0, 0, 0};
  std::array<float, kAxes> mValue{1, 1, 1, 1, 1, 1};
  std::array<float, kAxes> mTarValue{1, 1, 1, 1, 1, 1};
  std::vector<engine::Vector3> mVertices;
  std::vector<engine::Vector2> mUV;
  std::vector<int> mTriangles;
  bool bUpdate = false;
  float mElapsedTime = 0;
  float y = 5.1961527f;  // 3√3: the height of the upper corners of the hexagon of radius 6

  // Eases toward the first six values, each clamped to 0…1, from the values shown now.
  void SetPointValue(const std::vector<float>& vValue);

  engine::Mesh* mesh() const;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ComputeCorners();
  void FillVertices();

  engine::Ref<engine::Mesh> mesh_;
  engine::Ref<engine::Material> material_;
};

void ReflectMeshUI();
