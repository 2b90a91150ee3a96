#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {
class GameObject;
class Mesh;
class MeshFilter;
class MeshRenderer;
class Transform;
}  // namespace engine

// Guide arrows along a path on the ground: at most 12, merged into one mesh, fully shown for 3 s
// after the build and faded out over the next 3, after which the path mesh asks the scene manager
// to remove it. The arrow template is loaded once and kept hidden for the run.
class PathMesh : public engine::Behaviour {
  MM_OBJECT(PathMesh, engine::Behaviour)
 public:
  struct PData {
    engine::Vector3 m_Pos;
    float m_Dir = 0;
  };
  static constexpr int maxStep = 12;
  static constexpr float beginAlpha = 1.0f;
  static constexpr float SHOWTIME = 3.0f;
  static constexpr float HIDETIME = 3.0f;
  static constexpr float kLift = 0.05f;
  static constexpr const char* kTemplatePath = "Prefab/Effect/UI_tongyong_2/jiantouzhiyin.prefab";

  static inline engine::PerEngine<engine::Ref<engine::GameObject>> sBaseCopy;

  engine::Ref<engine::MeshFilter> m_MeshFilter;
  engine::Ref<engine::MeshRenderer> m_MeshRender;
  std::vector<PData> mPathPoint;
  engine::Ref<engine::Mesh> m_StepMesh;
  engine::Ref<engine::Transform> m_MeshTransform;
  float fBuildTime = 0;
  bool built = false;

  static PathMesh* Create();
  void AddPoint(engine::Vector2 vPos, float fAngle, float tm);
  void Build();
  // The arrows in the merged mesh.
  int ArrowCount() const { return arrows_; }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void SetUpArrow();
  engine::Ref<engine::Mesh> merged_;
  int arrows_ = 0;
};
