/*
 * Switches a scene's particle systems on and off by where they lie relative to the main camera,
 * and applies baked light-map values to a group of renderers once. Awake collects the systems and
 * the camera; Update then takes one group a frame, asks Kept about each system and sets its
 * object's active state to the answer. The tally of switched-off systems is shared by the
 * components of one engine through its services.
 */
#include "scene/SceneParticle.h"

#include <cmath>

#include "core/LogManager.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Services.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector4.h"
#include "engine/render/Lightmaps.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "scene/SceneModule.h"

using engine::Matrix4x4;
using engine::Vector3;

namespace {

// The screen's edges lie at -1 and 1, so 1.2 keeps systems up to a tenth of the screen's size
// beyond each edge.
constexpr float kScreenMargin = 1.2f;
constexpr float kFarInFront = -100;
constexpr float kBehind = 5;
// A squared distance: 20 units.
constexpr float kNearSqr = 400;

struct Stats {
  int32_t stopped = 0;
};

}  // namespace

int32_t& SceneParticle::StoppedInRun() { return engine::Services::Current().Get<Stats>().stopped; }

// Camera and list are taken once, so the main camera must exist by now; without it Update returns
// early on each frame.
void SceneParticle::Awake() {
  if (engine::Camera* main = engine::Camera::main()) {
    cameraTrans = main->transform();
    projMatrix = main->projectionMatrix();
  }
  for (engine::ParticleSystem* ps : gameObject()->GetComponentsInChildren<engine::ParticleSystem>(false))
    particles.emplace_back(ps);
}

// Being near is enough on its own: a system 15 units behind the camera fails the depth test but
// stays, as 225 < 400.
bool SceneParticle::Kept(const Matrix4x4& view, const Matrix4x4& proj, Vector3 cameraPos, Vector3 p) {
  const Vector3 c = view.MultiplyPoint(p);
  const Vector3 n = proj.MultiplyPoint(c);
  if (std::fabs(n.x) < kScreenMargin && std::fabs(n.y) < kScreenMargin && c.z > kFarInFront && c.z < kBehind) return true;
  return (p - cameraPos).sqrMagnitude() < kNearSqr;
}

void SceneParticle::Update() {
  engine::Transform* camera = cameraTrans.get();
  auto* cam = camera ? camera->gameObject()->GetComponent<engine::Camera>() : nullptr;
  if (!cam) return;
  const Matrix4x4 view = cam->worldToCameraMatrix();
  const Vector3 at = camera->position();
  const std::size_t count = particles.size();
  for (int32_t i = 0; i < kPerFrame; ++i) {
    // With FrameCount 2 the group is entries 20 to 29.
    const std::size_t k = static_cast<std::size_t>(FrameCount) * kPerFrame + static_cast<std::size_t>(i);
    if (k >= count) break;
    engine::ParticleSystem* ps = particles[k].get();
    if (!ps) continue;
    const bool kept = Kept(view, projMatrix, at, ps->transform()->position());
    engine::GameObject* go = ps->gameObject();
    if (!kept) {
      ps->Stop();
      // Counted before SetActive, so a system that is already off is not counted again.
      if (go->activeSelf()) ++StoppedInRun();
    }
    if (go->activeSelf() != kept) go->SetActive(kept);
  }
  ++FrameCount;
  // With 25 systems FrameCount runs 0 to 3 and the fourth frame checks nothing: 3 * 10 is below
  // 35, 4 * 10 is not.
  if (static_cast<std::size_t>(FrameCount) * kPerFrame >= count + kPerFrame) FrameCount = 0;
}

void SubmeshLightmapData::Start() {
  const std::size_t n = RenderList.size();
  if (LightmapIndexList.size() != n || LightmapOffsetList.size() != n)
    LogManager::LogError("SubmeshLightmapData on " + gameObject()->name() +
                         ": the renderer, index and offset lists differ in length; only the common entries apply");
  // Lists of 5, 5 and 4 entries set the first 4 renderers.
  for (std::size_t i = 0; i < n && i < LightmapIndexList.size() && i < LightmapOffsetList.size(); ++i) {
    engine::Renderer* r = RenderList[i].get();
    if (!r) continue;
    r->lightmapIndex = LightmapIndexList[i];
    r->lightmapScaleOffset = LightmapOffsetList[i];
  }
  // Comes after the loop, so the renderers are combined with their light-map values already set.
  engine::StaticBatchingUtility::Combine(gameObject());
  engine::Object::Destroy(this);
}

void ReflectSceneParticle() {
  engine::Reflect<SceneParticle>().Field("FrameCount", &SceneParticle::FrameCount);
  using L = SubmeshLightmapData;
  engine::Reflect<L>()
      .Prop("RenderList",
            [](L& l) {
              std::vector<engine::Renderer*> out;
              // An empty reference goes out as null, which keeps the positions in step with the
              // index and offset lists.
              for (const auto& r : l.RenderList) out.push_back(r.get());
              return out;
            },
            [](L& l, const std::vector<engine::Renderer*>& v) {
              l.RenderList.clear();
              for (engine::Renderer* r : v) l.RenderList.emplace_back(r);
            })
      .Field("LightmapIndexList", &L::LightmapIndexList)
      .Field("LightmapOffsetList", &L::LightmapOffsetList);
}
