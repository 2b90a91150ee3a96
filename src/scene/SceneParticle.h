#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector4.h"

namespace engine {
class ParticleSystem;
class Renderer;
class Transform;
}  // namespace engine

// Keeps a scene's near-effect particle systems switched off while they are far outside the main
// camera's view. It checks 10 systems a frame, so the cost stays flat however many a scene has;
// a full cycle takes one frame more than there are groups of 10.
class SceneParticle : public engine::Behaviour {
  MM_OBJECT(SceneParticle, engine::Behaviour)
 public:
  static constexpr int32_t kPerFrame = 10;

  // The group of 10 checked next.
  int32_t FrameCount = 0;
  // The systems under the object that were active when it was made.
  std::vector<engine::Ref<engine::ParticleSystem>> particles;
  engine::Ref<engine::Transform> cameraTrans;
  // The main camera's projection when the component was made; later changes are not seen.
  engine::Matrix4x4 projMatrix;

  void Awake() override;
  void Update() override;
  // The systems switched off by every scene particle component of the run, for the run summary.
  static int32_t& StoppedInRun();
  // Whether a system at world `p` stays on for a camera at `cameraPos` with view matrix `view`.
  static bool Kept(const engine::Matrix4x4& view, const engine::Matrix4x4& proj, engine::Vector3 cameraPos,
                   engine::Vector3 p);
};

// Baked light-map assignments of a group of mesh renderers: applied on the first step, the
// group's static meshes batched, then the component removes itself.
class SubmeshLightmapData : public engine::Behaviour {
  MM_OBJECT(SubmeshLightmapData, engine::Behaviour)
 public:
  std::vector<engine::Ref<engine::Renderer>> RenderList;
  std::vector<int32_t> LightmapIndexList;
  // Scale x, scale y, offset x, offset y per renderer.
  std::vector<engine::Vector4> LightmapOffsetList;

  void Start() override;
};
