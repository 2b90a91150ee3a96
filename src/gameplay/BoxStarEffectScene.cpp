// The scene of the star-drawing chest: its two cameras, the paper, the backdrop, one overlay per
// point, what each loaded resource becomes, the fades of retired effects and point glows, and the
// clean-up.

#include <cmath>

#include "core/ConstDefine.h"
#include "core/LogManager.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/anim/Animation.h"
#include "gameplay/BoxStarEffect.h"
#include "gameplay/BoxStarEffectConfig.h"
#include "gameplay/BoxStarGlow.h"
#include "resource/ResourceManager.h"
#include "roles/BaseObject.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr int32_t kLayer = 28;  // ConstDefine::Layer::BoxStarEffect

// A quad a wide and b high, centred on its object, facing the cameras.
engine::Mesh* Quad(float a, float b) {
  auto* mesh = engine::Object::New<engine::Mesh>();
  mesh->set_vertices({Vector3(-a / 2, -b / 2, 0), Vector3(a / 2, -b / 2, 0), Vector3(-a / 2, b / 2, 0), Vector3(a / 2, b / 2, 0)});
  mesh->set_uv({Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1)});
  // Both triangles run clockwise as seen from lower z, where the cameras stand. A new triangle has
  // to keep that winding to face the same way.
  mesh->set_triangles({0, 2, 1, 1, 2, 3});
  return mesh;
}

// A quad object on the effect's layer with a new material of `shader`.
GameObject* QuadObject(const char* name, Vector3 at, float a, float b, const char* shader,
                       engine::Ref<engine::Material>& material, engine::Ref<engine::Mesh>& mesh) {
  GameObject* go = GameObject::Create(name);
  go->transform()->set_position(at);
  go->set_layer(kLayer);
  // Mesh and material go back to the caller through the references because destroying the object
  // does not destroy them; CleanUp has to do that separately.
  mesh = Quad(a, b);
  go->AddComponent<engine::MeshFilter>()->set_sharedMesh(mesh.get());
  material = engine::Object::New<engine::Material>(ResourceManager::FindShader(shader));
  auto* renderer = go->AddComponent<engine::MeshRenderer>();
  renderer->set_sharedMaterial(material.get());
  renderer->shadowCastingMode = engine::ShadowCastingMode::Off;
  renderer->receiveShadows = false;
  return go;
}

// Accepts null so that CleanUp can run over a scene that was only partly built or loaded.
void DestroyObject(engine::Object* o) {
  if (o) engine::Object::Destroy(o);
}

}  // namespace

// Zero until the paper has arrived. The mapping allows for that, but the overlay sizes divide by
// it, so they are worked out only after the paper is there.
float BoxStarEffect::TexW() const { return BackGroundTex.get() ? static_cast<float>(BackGroundTex->width()) : 0; }
float BoxStarEffect::TexH() const { return BackGroundTex.get() ? static_cast<float>(BackGroundTex->height()) : 0; }

void BoxStarEffect::PutAt(GameObject* go, Vector2 texpos) const {
  if (go) go->transform()->set_position(WorldOf(texpos));
}

// ---- creation ----------------------------------------------------------------------------------

void BoxStarEffect::Awake() {
  Instance = engine::Ref<BoxStarEffect>(this);
  BuildScene();
}

void BoxStarEffect::BuildScene() {
  const PaperFrame f = PaperFrame::ForScreen(engine::Screen::width(), engine::Screen::height());
  const float W = static_cast<float>(f.W), H = static_cast<float>(f.H);
  engine::Camera* main = gameObject()->GetComponent<engine::Camera>();
  if (!main) main = engine::Camera::main();
  const float mainDepth = main ? main->depth : 0;
  const float mainFov = main ? main->fieldOfView() : 60;

  GameObject* effectObject = GameObject::Create("box_star_effect");
  auto* ec = effectObject->AddComponent<engine::Camera>();
  // Both cameras stay off until Update finds every resource counted, so a half-loaded scene is not
  // shown.
  ec->set_enabled(false);
  ec->set_orthographic(true);
  // The orthographic size is half the visible height: 750 pixels give 375, a view 750 units high,
  // hence one unit a pixel.
  ec->set_orthographicSize(static_cast<float>(f.H / 2));
  if (H > 0) ec->set_aspect(W / H);
  ec->set_nearClipPlane(0.3f);
  ec->set_farClipPlane(10000);
  ec->cullingMask = ConstDefine::LayerMask::BoxStarEffect;
  ec->clearFlags = engine::CameraClearFlags::Depth;
  ec->backgroundColor = engine::Color(0, 0, 0, 1);
  // Cameras draw in order of depth: the main one, then the box camera at +2, then this one at +3.
  // Since this one clears only depth, what the others drew stays visible beside the paper and
  // shows through as the paper burns away.
  ec->depth = mainDepth + 3;
  effectCamera = ec;

  BackGround = QuadObject("back_ground", Vector3(0, 0, 2000), static_cast<float>(f.Wf), static_cast<float>(f.Hf),
                          "Hidden/PaperDiss", BackGroundMat, BackGroundMesh);
  BackGroundMat->SetFloat("_DissRange", 0.3f);
  // The value Update's burn starts from when e is 1; the two have to agree or the paper would jump
  // as the burn begins.
  BackGroundMat->SetFloat("_DissTime", 1.3f);
  BackGround->SetActive(false);

  GameObject* boxObject = GameObject::Create("box_star_effect_background");
  // Both cameras draw the same layer, so only distance keeps their pictures apart. Anything meant
  // for the box camera has to be placed around x = -10000.
  boxObject->transform()->set_position(Vector3(-10000, 0, 0));
  auto* bc = boxObject->AddComponent<engine::Camera>();
  bc->set_enabled(false);
  bc->set_orthographic(false);
  bc->set_fieldOfView(mainFov);
  if (H > 0) bc->set_aspect(W / H);
  bc->set_nearClipPlane(0.3f);
  bc->set_farClipPlane(10000);
  bc->cullingMask = ConstDefine::LayerMask::BoxStarEffect;
  bc->clearFlags = engine::CameraClearFlags::SolidColor;
  bc->backgroundColor = engine::Color(0, 0, 0, 0);
  bc->depth = mainDepth + 2;
  boxCamera = bc;
  boxCameraGlow = boxObject->AddComponent<BoxStarGlow>();

  // One world unit is one pixel at the backdrop's distance.
  const float d = H * 0.5f / std::tan(mainFov * 0.5f * 3.14159265358979f / 180);
  // As high as the view and 2436:1125 in shape: a screen height of 750 gives 750 / 1125 * 2436 =
  // 1624 units of width, so a 1334 x 750 screen is covered with the sides cut off. With a 60
  // degree field of view d is then 375 / tan(30), about 650.
  BoxBackGround = QuadObject("box_back_ground", Vector3(-10000, 0, d), H / 1125 * 2436, H, "Brasko/RoleIcon",
                             BoxBackGroundMat, BoxBackGroundMesh);
}

// ---- loading -----------------------------------------------------------------------------------

void BoxStarEffect::Request(const std::string& path, Resource kind, int32_t index) {
  ResourceManager* resources = ResourceManager::Instance.get();
  if (!resources) return;
  // A load can outlast the effect. The callback therefore holds a Ref and asks it for the effect
  // on arrival, where a captured raw pointer could dangle.
  engine::Ref<BoxStarEffect> self(this);
  resources->Load(path, false, engine::Variant(index),
                  AsyncLoadCallBack([self, kind, index](engine::Variant, engine::Object* asset) {
                    if (BoxStarEffect* effect = self.get()) effect->OnLoaded(kind, index, asset);
                  }));
}

namespace {

// The search resumes behind the inserted number, so "a{0}/b{0}" with 12 becomes "a12/b12". A
// pattern without "{0}" comes back unchanged, and then all points use the same path.
std::string WithNumber(std::string pattern, int32_t number) {
  const std::string n = std::to_string(number);
  for (std::size_t at = pattern.find("{0}"); at != std::string::npos; at = pattern.find("{0}", at + n.size()))
    pattern.replace(at, 3, n);
  return pattern;
}

}  // namespace

void BoxStarEffect::RequestResources() {
  const BoxStarEffectTab& row = *Tab;
  Request(row.TexturePath, Resource::Paper, 0);
  Request(kBurnMask, Resource::BurnMask, 0);
  if (row.IsShowFinger) {
    Request(row.FingerEffect, Resource::Finger, 0);
  } else {
    // Without a finger to show, an empty object takes its place and is counted here, so
    // ResourcesNeeded is the same for both kinds of row.
    GameObject* stand = GameObject::Create("finger");
    stand->set_layer(kLayer);
    stand->SetActive(false);
    Finger = stand;
    ++LoadedCount;
  }
  Request(row.LineEffect, Resource::Line, 0);
  Request(row.MouseEffect, Resource::Mouse, 0);
  Request(row.FinishEffect, Resource::Finish, 0);
  const std::size_t n = points_.size();
  // The per-point lists get their full length before the requests below, because ApplyLoaded
  // writes to them by index.
  ActiveEffect.assign(n, nullptr);
  FireEffect.assign(n, nullptr);
  pointPictures_.assign(n, nullptr);
  overlayMaterials_.assign(n, nullptr);
  overlayMeshes_.assign(n, nullptr);
  for (std::size_t i = 0; i < n; ++i) {
    const auto index = static_cast<int32_t>(i);
    Request(WithNumber(row.ActiveEffect, pointNumbers_[i]), Resource::Active, index);
    Request(WithNumber(row.FireEffect, pointNumbers_[i]), Resource::Fire, index);
  }
  if (row.IsOpenBox) {
    Request(kBackdrop, Resource::Backdrop, 0);
    Request(kBox, Resource::Box, 0);
  } else {
    // With no chest the box camera must not fill the screen with its background colour, or the
    // scene would be hidden behind the paper; clearing only depth leaves the earlier picture in
    // place.
    effectCamera->clearFlags = engine::CameraClearFlags::Depth;
    boxCamera->clearFlags = engine::CameraClearFlags::Depth;
    if (BoxBackGround.get()) BoxBackGround->SetActive(false);
    // No chest, nothing glows: its image would only be copied through.
    if (boxCameraGlow.get()) boxCameraGlow->set_enabled(false);
  }
}

// Called when the paper arrives and not with the other requests: the size of each overlay is
// worked out relative to the paper's size.
void BoxStarEffect::RequestPointPictures() {
  for (std::size_t i = 0; i < points_.size(); ++i)
    Request(std::string(kPointFolder) + "/" + std::to_string(pointNumbers_[i]) + ".png", Resource::PointPicture,
            static_cast<int32_t>(i));
}

// Returns null when the asset is not a GameObject or cannot be copied. The flag is set for the
// objects kept hidden until needed; the line copy in DrawStep goes without, as its source has
// already been through this.
GameObject* BoxStarEffect::TemplateCopy(engine::Object* asset, bool hideAndLayer) const {
  auto* source = dynamic_cast<GameObject*>(asset);
  if (!source) return nullptr;
  GameObject* copy = engine::Instantiate(source);
  if (copy && hideAndLayer) {
    BaseObject::SetLayer(copy->transform(), kLayer);
    copy->SetActive(false);
  }
  return copy;
}

void BoxStarEffect::OnLoaded(Resource kind, int32_t index, engine::Object* asset) {
  if (closed_ || !begun_ || !asset) return;
  const bool perPoint = kind == Resource::Active || kind == Resource::Fire || kind == Resource::PointPicture ||
                        kind == Resource::PointGlow;
  // ApplyLoaded uses the index without testing it again, so an index out of range has to stop
  // here.
  if (perPoint && (index < 0 || static_cast<std::size_t>(index) >= points_.size())) return;
  ApplyLoaded(kind, index, asset);
}

// Each case first tests whether its place is already filled, so a repeated arrival neither
// replaces the held resource nor counts twice. That matters because Update waits for LoadedCount
// to equal the needed number: one too many would keep the effect in Ready. An asset of the wrong
// type is ignored and not counted.
void BoxStarEffect::ApplyLoaded(Resource kind, int32_t index, engine::Object* asset) {
  const auto slot = static_cast<std::size_t>(index);
  auto* texture = dynamic_cast<engine::Texture*>(asset);
  switch (kind) {
    case Resource::Paper:
      if (!texture || paperArrived_) return;
      paperArrived_ = true;
      BackGroundTex = texture;
      BackGroundMat->SetTexture("_MainTex", texture);
      ++LoadedCount;
      RequestPointPictures();
      return;
    case Resource::BurnMask:
      if (!texture || DissolutionTex.get()) return;
      DissolutionTex = texture;
      BackGroundMat->SetTexture("_DissTex", texture);
      ++LoadedCount;
      return;
    case Resource::Backdrop:
      if (!texture || BoxBackGroundTex.get()) return;
      BoxBackGroundTex = texture;
      BoxBackGroundMat->SetTexture("_MainTex", texture);
      ++LoadedCount;
      return;
    case Resource::PointPicture:
      if (!texture || pointPictures_[slot].get()) return;
      pointPictures_[slot] = texture;
      // The glow is requested only once its picture is held, since the overlay needs both. The
      // count goes up when the overlay is made, not here.
      Request(std::string(kPointFolder) + "/" + std::to_string(pointNumbers_[slot]) + "_light.png", Resource::PointGlow,
              index);
      return;
    case Resource::PointGlow: {
      engine::Texture* picture = pointPictures_[slot].get();
      if (!texture || !picture || pointLightList.count(index)) return;
      const PaperFrame f = PaperFrame::ForScreen(engine::Screen::width(), engine::Screen::height());
      // Shrinks or enlarges the picture as the paper is: with Wf = 2000 and a paper 1334 wide, a
      // picture of 100 pixels becomes 2000 * 100 / 1334, about 150 units.
      const float a = static_cast<float>(f.Wf) * (static_cast<float>(picture->width()) / TexW());
      const float b = static_cast<float>(f.Hf) * (static_cast<float>(picture->height()) / TexH());
      const std::string name = "activate_" + std::to_string(index);
      GameObject* overlay = QuadObject(name.c_str(), Vector3(0, 0, 2000), a, b, "Hidden/BoxStarPointLight",
                                       overlayMaterials_[slot], overlayMeshes_[slot]);
      overlayMaterials_[slot]->SetTexture("_MainTex", picture);
      overlayMaterials_[slot]->SetTexture("_LightTex", texture);
      overlay->SetActive(false);
      pointLightList[index] = overlay;
      ++LoadedCount;
      return;
    }
    case Resource::Finger:
    case Resource::Line:
    case Resource::Mouse:
    case Resource::Finish: {
      engine::Ref<GameObject>& held = kind == Resource::Finger ? Finger
                                      : kind == Resource::Line ? LineEffect
                                      : kind == Resource::Mouse ? MouseEffect
                                                                : FinishEffect;
      if (held.get()) return;
      if (GameObject* copy = TemplateCopy(asset, true)) {
        held = copy;
        ++LoadedCount;
      }
      return;
    }
    case Resource::Active:
    case Resource::Fire: {
      // These stay hidden as templates. DrawStep places copies of them: the active effect when the
      // touch reaches the point, the fire effect when the line does.
      engine::Ref<GameObject>& held = (kind == Resource::Active ? ActiveEffect : FireEffect)[slot];
      if (held.get()) return;
      if (GameObject* copy = TemplateCopy(asset, true)) {
        held = copy;
        ++LoadedCount;
      }
      return;
    }
    case Resource::Box: {
      if (Box.get()) return;
      auto* source = dynamic_cast<GameObject*>(asset);
      if (!source) return;
      GameObject* box = engine::Instantiate(source);
      if (!box) return;
      // Half a unit beside the box camera's axis, far outside the effect camera's view.
      box->transform()->set_position(Vector3(-9999.5f, -22.5f, 120.9f));
      box->transform()->set_eulerAngles(Vector3(14, 180, 0));
      BaseObject::SetLayer(box->transform(), kLayer);
      Box = box;
      if (BoxStarGlow* glow = boxCameraGlow.get()) glow->SetShowObjects(box->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true));
      // Keeps the chest's lights off the game scene, which is on other layers.
      for (engine::Light* light : box->GetComponentsInChildren<engine::Light>(false))
        light->cullingMask = ConstDefine::LayerMask::BoxStarEffect;
      ++LoadedCount;
      return;
    }
  }
}

// ---- in play -----------------------------------------------------------------------------------

void BoxStarEffect::PlaceOverlay(int32_t index) {
  auto it = pointLightList.find(index);
  if (it == pointLightList.end() || !it->second.get()) return;
  PutAt(it->second.get(), points_[static_cast<std::size_t>(index)]);
  it->second->SetActive(true);
  // Every showing starts unlit; DrawStep sets the power to 1 when the line reaches the point.
  SetOverlayPower(index, 0);
}

void BoxStarEffect::SetOverlayPower(int32_t index, float power) {
  if (index < 0 || static_cast<std::size_t>(index) >= overlayMaterials_.size()) return;
  if (engine::Material* m = overlayMaterials_[static_cast<std::size_t>(index)].get()) m->SetFloat("_Power", power);
}

void BoxStarEffect::AddDrawnCopy(GameObject* templ, Vector2 texpos) {
  if (!templ) return;
  GameObject* copy = engine::Instantiate(templ);
  if (!copy) return;
  // Placed before it is activated, so that it does not start playing at the template's position.
  PutAt(copy, texpos);
  copy->SetActive(true);
  DrawEffectList.emplace_back(copy);
}

// Moves the drawn copies to the list that UpdateFades dims and then destroys. There is one time
// stamp for the whole list, so retiring more effects also restarts the second for those already
// waiting.
void BoxStarEffect::RetireDrawnEffects(float now) {
  DeleteEffectTime = now;
  for (const engine::Ref<GameObject>& drawn : DrawEffectList) {
    GameObject* go = drawn.get();
    if (!go) continue;
    for (engine::ParticleSystem* ps : go->GetComponentsInChildren<engine::ParticleSystem>(true)) ps->Stop();
    DeleteEffectList.push_back(drawn);
  }
  DrawEffectList.clear();
}

void BoxStarEffect::UpdateFades(float now) {
  if (now > DeleteEffectTime) {
    const float k = 1 - (now - DeleteEffectTime);
    if (k > 0) {
      for (const engine::Ref<GameObject>& retired : DeleteEffectList) {
        engine::LineRenderer* line = retired.get() ? retired->GetComponent<engine::LineRenderer>() : nullptr;
        if (!line) continue;
        // The factor multiplies a colour that earlier frames have already dimmed, so the fade is
        // faster than linear: at 0.1, 0.2 and 0.3 seconds the factors 0.9, 0.8 and 0.7 leave 0.9,
        // 0.72 and 0.504.
        line->startColor = line->startColor * k;
        line->endColor = line->endColor * k;
      }
    } else {
      for (const engine::Ref<GameObject>& retired : DeleteEffectList) DestroyObject(retired.get());
      DeleteEffectList.clear();
      DeleteEffectTime = kNever;
    }
  }
  if (now > DeletePointLightTime) {
    const float t = now - DeletePointLightTime;
    if (t < 1) {
      // The power is set afresh each frame, so this fade is linear: 0.75 after a quarter of a
      // second.
      for (const auto& [index, overlay] : pointLightList) SetOverlayPower(index, 1 - t);
    } else {
      for (const auto& [index, overlay] : pointLightList)
        if (overlay.get()) overlay->SetActive(false);
      DeletePointLightTime = kNever;
    }
  }
}

void BoxStarEffect::EnterBoxState() {
  state = EffectState::BoxOpen;
  stateStartTime = engine::Time::time();
  GameObject* box = Box.get();
  // State and time are already set, so the item prompt and the end follow on schedule even without
  // a chest object.
  if (!box) return;
  if (auto* animation = box->GetComponent<engine::Animation>()) animation->Play();
  if (engine::Transform* open = box->transform()->Find("basic/Effect_kaibaoxiang_open")) open->gameObject()->SetActive(true);
}

// ---- the end -----------------------------------------------------------------------------------

void BoxStarEffect::Close() {
  if (closed_) return;
  CleanUp();
  engine::Object::Destroy(this);
}

// Covers the case where the component or its object is destroyed without Close.
void BoxStarEffect::OnDestroy() { CleanUp(); }

void BoxStarEffect::CleanUp() {
  if (closed_) return;
  // Set before anything is destroyed: Update and OnLoaded test it, so neither a later frame nor a
  // late arrival touches the removed scene.
  closed_ = true;
  // Leaves Instance alone if it refers to another effect by now.
  if (Instance.value().get() == this) Instance = nullptr;
  DestroyObject(boxCamera.get() ? boxCamera->gameObject() : nullptr);
  DestroyObject(Box.get());
  DestroyObject(BoxBackGround.get());
  // Loaded textures are unloaded through Resources, while the materials and meshes created here
  // are destroyed as objects; neither goes away with the quad that used them.
  engine::Resources::UnloadAsset(BoxBackGroundTex.get());
  DestroyObject(BoxBackGroundMat.get());
  DestroyObject(BoxBackGroundMesh.get());
  DestroyObject(effectCamera.get() ? effectCamera->gameObject() : nullptr);
  DestroyObject(Finger.get());
  DestroyObject(MouseEffect.get());
  DestroyObject(LineEffect.get());
  // Templates and their copies are separate objects, so the copies are destroyed through the draw
  // and delete lists at the end.
  for (const auto& e : FireEffect) DestroyObject(e.get());
  for (const auto& e : ActiveEffect) DestroyObject(e.get());
  DestroyObject(FinishEffect.get());
  DestroyObject(BackGround.get());
  engine::Resources::UnloadAsset(BackGroundTex.get());
  engine::Resources::UnloadAsset(DissolutionTex.get());
  DestroyObject(BackGroundMat.get());
  DestroyObject(BackGroundMesh.get());
  for (const auto& [index, overlay] : pointLightList) DestroyObject(overlay.get());
  pointLightList.clear();
  for (const auto& m : overlayMaterials_) DestroyObject(m.get());
  for (const auto& m : overlayMeshes_) DestroyObject(m.get());
  for (const auto& t : pointPictures_) engine::Resources::UnloadAsset(t.get());
  for (const auto& e : DrawEffectList) DestroyObject(e.get());
  for (const auto& e : DeleteEffectList) DestroyObject(e.get());
  DrawEffectList.clear();
  DeleteEffectList.clear();
}
