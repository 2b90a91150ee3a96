/*
 * Components the engine drives through its callbacks: they bend or place objects on the ground,
 * hold a rotation, or change how a camera's picture is drawn. Set-up happens in Awake or Start,
 * state moves in Update or LateUpdate, and the render callbacks read that state. Objects are held
 * through Ref and tested before use, so a missing material turns an effect off or into a plain
 * copy. NoFog and VolumeFog work on things shared outside themselves: the global fog switch and
 * the shared materials of the scene's fog boxes.
 */
#include "presentation/SceneVisuals.h"

#include <algorithm>

#include "core/ConstDefine.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneManager.h"
#include "presentation/EffectManager.h"
#include "resource/ResourceManager.h"
#include "walkmap/BattleMapSupport.h"

using engine::Vector3;

namespace {

// Gives null when the shader can't be found, so callers test the result before using it.
engine::Material* NewMaterial(const char* shaderName) {
  engine::Shader* shader = ResourceManager::FindShader(shaderName);
  return shader ? engine::Object::New<engine::Material>(shader) : nullptr;
}

// While no battle map exists the height is 0 everywhere; PlaneToTerrain then sees no rise and
// applies only its lift.
float GroundHeight(const Vector3& at) {
  const std::shared_ptr<BattleMapSupport>& map = BattleMapSupport::Instance();
  return map ? map->GetHeight(at).y : 0;
}

}  // namespace

// --- screen-grab distortion ---

void Distortion::Awake() {
  Instance = this;
  engine::Mesh* mesh = engine::Object::New<engine::Mesh>();
  mesh->set_vertices(std::vector<Vector3>{Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(0, 0, 0)});
  mesh->set_triangles(std::vector<int>{0, 1, 2});
  mesh_ = mesh;
  engine::GameObject* root = engine::GameObject::Create("testroot");
  root->set_layer(ConstDefine::Layer::Effect);
  engine::Camera* main = engine::Camera::main();
  // Hung one unit ahead of the main camera so that it moves with it; without a main camera it
  // stays at the world point (0, 0, 1).
  if (main) root->transform()->SetParent(main->transform(), false);
  root->transform()->set_localPosition(Vector3(0, 0, 1));
  root->transform()->set_localScale(Vector3(1, 1, 1));
  root->transform()->set_localRotation(engine::Quaternion::identity());
  auto* renderer = root->AddComponent<engine::MeshRenderer>();
  if (engine::Material* m = NewMaterial(kShader)) renderer->set_sharedMaterial(m);
  renderer->shadowCastingMode = engine::ShadowCastingMode::Off;
  renderer->receiveShadows = false;
  root->AddComponent<engine::MeshFilter>()->set_sharedMesh(mesh);
  root->SetActive(false);
  mObject = root;
}

// Switching on only sets the flag and leaves the showing to Update, which knows the effect count.
// Switching off hides the object at once, because Update returns early while inactive.
void Distortion::SetActive(bool active) {
  Active = active;
  if (!active)
    if (engine::GameObject* root = mObject.get()) root->SetActive(false);
}

void Distortion::Update() {
  if (!Active) return;
  engine::GameObject* root = mObject.get();
  if (!root) return;
  const EffectManager* pool = EffectManager::Instance.get();
  const bool show = pool && pool->grabEffectCount > 0;
  if (root->activeSelf() != show) root->SetActive(show);
}

void Distortion::OnDestroy() {
  // Another instance may have taken the slot by now, so it is cleared only while it still names
  // this one.
  if (Instance.get() == this) Instance = nullptr;
  if (engine::GameObject* root = mObject.get()) engine::Object::Destroy(root);
  if (engine::Mesh* mesh = mesh_.get()) engine::Object::Destroy(mesh);
}

// --- plane to terrain ---

void PlaneToTerrain::Awake() {
  auto* filter = gameObject()->GetComponent<engine::MeshFilter>();
  if (!filter || !filter->sharedMesh()) {
    set_enabled(false);
    return;
  }
  engine::Mesh* own = filter->mesh();
  curMesh = own;
  curVertices = own->vertices();
  // Refresh uses this one factor for x, y and z alike, so the object is taken to be scaled evenly.
  scale = transform()->lossyScale().z;
  InverseScale = scale != 0 ? 1 / scale : 1;
}

void PlaneToTerrain::OnEnable() {
  // LateUpdate waits for a move or a turn, so enabling reads the ground again even at the same
  // place.
  if (curMesh) Refresh();
}

// The mesh lies in its local x-y plane: a vertex's x and y are laid out along the object's right
// and up axes to find a world point, and the ground there is compared with the ground at the
// origin. Only z is rewritten, so repeated calls don't build up error. With scale 2 and a rise of
// 0.5, z becomes (0.5 + 0.1) * 0.5 = 0.3, which the scale turns back into 0.6 world units.
void PlaneToTerrain::Refresh() {
  engine::Mesh* mesh = curMesh.get();
  if (!mesh) return;
  engine::Transform* t = transform();
  const Vector3 origin = t->position();
  const Vector3 right = t->right();
  const Vector3 up = t->up();
  const float h0 = GroundHeight(origin);
  for (Vector3& v : curVertices) {
    const Vector3 w = origin + right * (v.x * scale) + up * (v.y * scale);
    // Clamped before the lift is added, so the world offset runs from -2.9 to 3.1.
    const float d = std::clamp(GroundHeight(w) - h0, -kClamp, kClamp);
    v.z = (d + kLift) * InverseScale;
  }
  mesh->set_vertices(curVertices);
  ++Refreshes;
}

void PlaneToTerrain::LateUpdate() {
  engine::Transform* t = transform();
  const Vector3 p = t->position();
  const engine::Vector2 q(p.x, p.z);
  // The object's own z axis carries the height, so the heading comes from the parent. Without a
  // parent the direction is constant and only moves count.
  const Vector3 f = t->parent() ? t->parent()->forward() : Vector3(0, 0, 1);
  // lastForward starts as the zero vector, so the first dot product is 0 and the first LateUpdate
  // refreshes. Only x and z are compared, so a purely vertical move doesn't count.
  if ((q - lastPos).sqrMagnitude() >= kMoveSq || Vector3::Dot(lastForward, f) < kTurnDot) {
    Refresh();
    lastPos = q;
    lastForward = f;
  }
}

// --- object onto terrain, no rotation ---

void ObjSetOnTerr::SetObjToTerrain() {
  engine::Transform* t = transform();
  engine::RaycastHit hit;
  // Starting 10000 up with a reach of 20000 also finds ground as far as 10000 below the object's
  // position.
  if (engine::Physics::Raycast(t->position() + Vector3(0, 10000, 0), Vector3(0, -1, 0), hit, 20000,
                               ConstDefine::LayerMask::Terrain))
    t->set_position(Vector3(hit.point.x, hit.point.y + yOffset, hit.point.z));
}

void NoRotation::Awake() { WorldRotation = transform()->rotation(); }
// Written after the frame's Update calls, so a parent turned there doesn't turn this object with
// it.
void NoRotation::LateUpdate() { transform()->set_rotation(WorldRotation); }

// --- no fog ---

void NoFog::Start() {
  // The present scene is read by hand, since the handler below reports only later loads.
  OnSceneLoaded();
  // The handler holds a Ref instead of `this`, so a call after the component is gone does nothing.
  engine::Ref<NoFog> self(this);
  onLoaded_ = SceneLoaded([self](engine::Scene*, engine::LoadSceneMode) {
    if (NoFog* fog = self.get()) fog->OnSceneLoaded();
  });
  engine::SceneManager::sceneLoaded() += onLoaded_;
}
void NoFog::OnDestroy() {
  if (onLoaded_) engine::SceneManager::sceneLoaded() -= onLoaded_;
}
// Must run outside the OnPreRender/OnPostRender pair; between them it would record the false set
// for this camera.
void NoFog::OnSceneLoaded() { isHaveFogInScene = engine::RenderSettings::state().fog; }
// The switch is global, so it is off only for this camera's drawing and put back in OnPostRender
// for the others.
void NoFog::OnPreRender() { engine::RenderSettings::state().fog = false; }
void NoFog::OnPostRender() { engine::RenderSettings::state().fog = isHaveFogInScene; }

// --- volume fog ---

void VolumeFog::Awake() {
  Instance = this;
  engine::GameObject* fog = engine::GameObject::Find("Fog");
  if (!fog) return;
  engine::Camera* main = engine::Camera::main();
  const float far = main ? main->farClipPlane() : 1000;
  engine::Transform* root = fog->transform();
  for (int i = 0; i < root->childCount(); ++i) {
    engine::GameObject* box = root->GetChild(i)->gameObject();
    box->set_layer(ConstDefine::Layer::VolumeFog);
    auto* renderer = box->GetComponent<engine::MeshRenderer>();
    auto* filter = box->GetComponent<engine::MeshFilter>();
    if (!renderer || !filter) continue;
    engine::Material* material = renderer->sharedMaterial();
    // The three lists share an index: entry i in each belongs to one box. A missing material is
    // stored as null to keep them in step.
    fogBoxes.emplace_back(box);
    fogMesh.emplace_back(filter->sharedMesh());
    fogMaterial.emplace_back(material);
    if (material) {
      // Written once, so a box that moves later keeps the start height it had here.
      material->SetFloat("_FogHeightStart", box->transform()->position().y);
      material->SetFloat("_CameraFar", far);
    }
  }
}

void VolumeFog::ReleaseTargets() {
  if (engine::Material* m = depthMat.get()) engine::Object::Destroy(m);
  depthMat = nullptr;
  // The texture came from GetTemporary, so it is handed back instead of destroyed.
  if (engine::RenderTexture* target = rt.get()) engine::RenderTexture::ReleaseTemporary(target);
  rt = nullptr;
}

// Releases before it builds, so a call with true while already active is a full rebuild, which
// OnScreenSizeChange relies on. The fog materials must get the new texture again because the old
// one has been given back.
void VolumeFog::SetActive(bool active) {
  Active = active;
  ReleaseTargets();
  if (!active) return;
  rt = engine::RenderTexture::GetTemporary(engine::Screen::width(), engine::Screen::height(), 16);
  engine::Material* depth = NewMaterial("Hidden/VolumeFogDepth");
  depthMat = depth;
  engine::Camera* main = engine::Camera::main();
  if (depth) depth->SetFloat("_CameraFar", main ? main->farClipPlane() : 1000);
  for (const engine::Ref<engine::Material>& m : fogMaterial)
    if (engine::Material* material = m.get()) material->SetTexture("_FogBackDepthTex", rt.get());
}

void VolumeFog::OnScreenSizeChange(int width, int height) {
  (void)width;
  (void)height;
  // The arguments aren't needed, as SetActive reads the size from the screen. While inactive there
  // is no texture to resize.
  if (Active) SetActive(true);
}

void VolumeFog::LateUpdate() {
  if (!Active) return;
  const Vector3 p = transform()->position();
  for (const engine::Ref<engine::Material>& m : fogMaterial)
    if (engine::Material* material = m.get()) material->SetVector("_CameraPos", engine::Vector4(p.x, p.y, p.z, 0));
}

void VolumeFog::OnPostRender() {
  if (!Active) return;
  engine::Material* depth = depthMat.get();
  // For each box the depth is drawn into rt first, because the fog passes that follow have rt
  // bound as _FogBackDepthTex.
  for (std::size_t i = 0; i < fogBoxes.size(); ++i) {
    engine::GameObject* box = fogBoxes[i].get();
    engine::Mesh* mesh = fogMesh[i].get();
    engine::Material* fog = fogMaterial[i].get();
    if (!box || !mesh) continue;
    const engine::Matrix4x4& matrix = box->transform()->localToWorldMatrix();
    engine::RenderTexture* previous = engine::RenderTexture::active();
    engine::RenderTexture::set_active(rt.get());
    if (depth && depth->SetPass(0)) engine::Graphics::DrawMeshNow(mesh, matrix);
    // Put back before the fog passes, which would otherwise draw into the texture bound as their
    // input.
    engine::RenderTexture::set_active(previous);
    if (!fog) continue;
    // DrawMeshNow draws with the pass that SetPass made current, so each draw directly follows its
    // own SetPass.
    if (fog->SetPass(0)) engine::Graphics::DrawMeshNow(mesh, matrix);
    if (fog->SetPass(1)) engine::Graphics::DrawMeshNow(mesh, matrix);
  }
}

void VolumeFog::OnDestroy() {
  if (Instance.get() == this) Instance = nullptr;
  ReleaseTargets();
}

// --- old photograph ---

void OldPhoto::Awake() {
  mat = NewMaterial(kShader);
  // A mask that is missing or of another type leaves maskTex empty, and OnDestroy then has nothing
  // to release.
  if (ResourceManager* resources = ResourceManager::Instance.get())
    maskTex = dynamic_cast<engine::Texture2D*>(resources->LoadNow(kMask));
  if (engine::Material* m = mat.get()) m->SetTexture("_MaskTex", maskTex.get());
}

// Begin and End each reset the other's start to kNotYet, the largest float, so one ramp runs at a
// time. `time` is a divisor in FadeNow and has to be above 0.
void OldPhoto::Begin(float time) {
  BeginTime = engine::Time::time();
  EndTime = kNotYet;
  BeginFadeTime = time;
}

void OldPhoto::End(float time) {
  BeginTime = kNotYet;
  EndTime = engine::Time::time();
  EndFadeTime = time;
}

// Negative until the first Begin or End. After Begin(2) at time 10 the value is 0.5 at 11 and
// stays 1 from 12 on; after End(2) at time 20 it is 0.5 at 21 and 0 from 22 on. That final 0 isn't
// negative, so the image still goes through the material.
float OldPhoto::FadeNow() const {
  const float now = engine::Time::time();
  if (now < BeginTime && now < EndTime) return -1;
  float a = 1, b = 1;
  if (now >= BeginTime) a = std::min((now - BeginTime) / BeginFadeTime, 1.0f);
  if (now >= EndTime) b = 1 - std::min((now - EndTime) / EndFadeTime, 1.0f);
  return std::min(a, b);
}

void OldPhoto::OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) {
  const float fade = FadeNow();
  engine::Material* m = mat.get();
  if (fade < 0 || !m) {
    engine::Graphics::Blit(source, destination);
    return;
  }
  m->SetFloat("_FadeTime", fade);
  engine::Graphics::Blit(source, destination, m, -1);
}

void OldPhoto::OnDestroy() {
  if (maskTex.get())
    if (ResourceManager* resources = ResourceManager::Instance.get()) resources->ReleaseRes(kMask);
  if (engine::Material* m = mat.get()) engine::Object::Destroy(m);
}

// --- background fade ---

void BgFadeChange::Start() { material = NewMaterial(kShader); }

// Jumps to the starting end of the new fade. Setting the same value again restarts it, as nothing
// checks for a change.
void BgFadeChange::set_clamp0(bool on) {
  power = on ? 1.0f : 0.0f;
  _clamp0 = on;
}

void BgFadeChange::Update() {
  const float dt = engine::Time::deltaTime();
  // Moves one unit per second. The limit is tested before the step, so power can stop slightly
  // past it: 0.01 less a 0.02 s frame gives -0.01.
  if (_clamp0 && power > 0) power -= dt;
  else if (!_clamp0 && power < 1) power += dt;
}

void BgFadeChange::OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) {
  engine::Material* m = material.get();
  if (!m) {
    engine::Graphics::Blit(source, destination);
    return;
  }
  m->SetFloat("_Power", power);
  engine::Graphics::Blit(source, destination, m, -1);
}

void BgFadeChange::OnDestroy() {
  if (engine::Material* m = material.get()) engine::Object::Destroy(m);
}

// yOffset is the only field listed; the other types are registered without members.
void ReflectSceneVisuals() {
  engine::Reflect<Distortion>();
  engine::Reflect<PlaneToTerrain>();
  engine::Reflect<ObjSetOnTerr>().Field("yOffset", &ObjSetOnTerr::yOffset);
  engine::Reflect<NoRotation>();
  engine::Reflect<ChangeLightMap>();
  engine::Reflect<NoFog>();
  engine::Reflect<VolumeFog>();
  engine::Reflect<OldPhoto>();
  engine::Reflect<BgFadeChange>();
}
