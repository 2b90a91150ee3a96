#pragma once

#include <array>
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/render/Mesh.h"

namespace engine {
class GameObject;
class MeshFilter;
class MeshRenderer;
class Transform;
}  // namespace engine

// The footprints of a half-hidden role: up to 12 print decals on the ground, one per step, each
// shown for 5 s, drawn as one merged mesh that is rebuilt only when a print comes or goes. The
// role adds it when it turns half hidden and asks it to go (`SetDestroy`) when it shows again;
// it then removes itself with its last print.
class FootStep : public engine::Behaviour {
  MM_OBJECT(FootStep, engine::Behaviour)
 public:
  static constexpr int maxStep = 12;
  static constexpr float beginAlpha = 0.5f;
  static constexpr float kPrintSeconds = 5;
  static constexpr float kLift = 0.05f;
  static constexpr const char* kTemplatePath = "Prefab/Effect/tongyong/jiaoyin_l.prefab";

  // The hidden copy of the print template, shared by every FootStep of the engine.
  static inline engine::PerEngine<engine::Ref<engine::GameObject>> sBaseCopy;

  engine::Ref<engine::GameObject> m_Step;  // "jiaoyin", the merged prints
  engine::Ref<engine::MeshFilter> m_MeshFilter;
  engine::Ref<engine::MeshRenderer> m_MeshRender;
  std::array<engine::CombineInstance, maxStep> m_Comb{};
  std::array<float, maxStep> m_StepStart{};  // game time each slot was filled; 0: free
  engine::Ref<engine::Mesh> m_StepMesh;
  engine::Ref<engine::Transform> m_MeshTransform;
  float m_fLRDistance = 0;
  bool bDestroy = false;

  void Create(float lrDis);
  void OnAddStep(bool left);
  void SetDestroy() { bDestroy = true; }
  // The prints showing now.
  int PrintCount() const;

  void Awake() override { Create(0.3f); }
  void Update() override;
  void OnDestroy() override;

 private:
  void Build();
  void Rebuild();
  engine::Ref<engine::Mesh> merged_;
};
