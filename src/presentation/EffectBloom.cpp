/*
 * Renders the effect layer through a second camera into a small image, blurs it and blends it into
 * the frame. RunBloomPass does the drawing for both owners: EffectBloom, switched by SetActive and
 * gated by the effect pool's counters, and EffectBloomEditor, which runs it from its camera's
 * image hook. Each owner builds its camera with MakeEffectCamera and has to remove it again, while
 * shader and blur material are static and shared by the instances of a class.
 */
#include "presentation/EffectBloom.h"

#include "core/ConstDefine.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "presentation/EffectManager.h"
#include "presentation/FullScreenEffects.h"
#include "resource/ResourceManager.h"

using engine::Camera;
using engine::Material;
using engine::RenderTexture;

namespace {

constexpr const char* kEffectShader = "Hidden/EffectBloom";
constexpr const char* kBlurShader = "Hidden/Blur";

void RemoveCamera(engine::Ref<Camera>& camera) {
  // The camera has an object of its own, so the whole object goes, not just the component. A
  // camera that is already gone is skipped.
  if (Camera* c = camera.get()) engine::Object::DestroyImmediate(c->gameObject());
  camera = nullptr;
}

}  // namespace

Camera* MakeEffectCamera() {
  Camera* main = Camera::main();
  if (!main) return nullptr;
  engine::GameObject* go = engine::GameObject::Create("EffectBloomCamera");
  // As a child with an identity local pose it follows the main camera's view without any update
  // code.
  go->transform()->SetParent(main->transform(), false);
  go->transform()->set_localPosition(engine::Vector3(0, 0, 0));
  go->transform()->set_localScale(engine::Vector3(1, 1, 1));
  go->transform()->set_localRotation(engine::Quaternion::identity());
  auto* camera = go->AddComponent<Camera>();
  // Disabled, so it draws only when RunBloomPass calls RenderWithShader.
  camera->set_enabled(false);
  camera->clearFlags = engine::CameraClearFlags::SolidColor;
  camera->backgroundColor = engine::Color(0, 0, 0, 1);
  // The lens values are copied once; a later change on the main camera arrives only when the
  // effect camera is built again.
  camera->set_nearClipPlane(main->nearClipPlane());
  camera->set_farClipPlane(main->farClipPlane());
  camera->set_fieldOfView(main->fieldOfView());
  camera->set_orthographic(false);
  camera->depthTextureMode = engine::DepthTextureMode::None;
  camera->cullingMask = ConstDefine::LayerMask::Effect;
  return camera;
}

void RunBloomPass(Camera* camera, engine::Shader* shader, Material* matBlur, RenderTexture* source) {
  if (!camera || !shader || !matBlur) return;
  const ScreenSize quarter = ScreenSize::Current().Quarter();
  RenderTexture* a = RenderTexture::GetTemporary(quarter.width, quarter.height, 0);
  RenderTexture* b = RenderTexture::GetTemporary(quarter.width, quarter.height, 0);
  if (a && b) {
    camera->set_targetTexture(a);
    camera->RenderWithShader(shader, "");
    // Detaches the temporary before it goes back to the pool, so the camera doesn't keep a target
    // that others may reuse.
    camera->set_targetTexture(nullptr);
    // One texel in texture coordinates, the step between blur samples: a 480 by 270 image gives
    // about 0.0021 and 0.0037.
    matBlur->SetVector("_Size", engine::Vector4(1.0f / static_cast<float>(a->width()), 1.0f / static_cast<float>(a->height()), 0, 0));
    engine::Graphics::Blit(a, b, matBlur, 0);
    engine::Graphics::Blit(b, source, matBlur, 2);
  }
  // Released one by one, because either request may have failed while the other succeeded.
  if (a) RenderTexture::ReleaseTemporary(a);
  if (b) RenderTexture::ReleaseTemporary(b);
}

EffectBloom::EffectBloom() { Instance.value() = this; }

EffectBloom::~EffectBloom() {
  // Only the current holder clears the slot, so destroying an older object leaves a newer one
  // registered.
  if (Instance.value() == this) Instance.value() = nullptr;
}

void EffectBloom::Clear() {
  DestroyRef(matBlur.value());
  RemoveCamera(effectCamera);
}

void EffectBloom::SetActive(bool active) {
  // Clearing first keeps a repeated switch-on from leaving a second camera and material behind.
  Clear();
  if (!active) return;
  // A failed lookup leaves the reference null, so the next switch-on tries again.
  if (!effectShader.get()) effectShader = ResourceManager::FindShader(kEffectShader);
  matBlur = engine::Object::New<Material>(ResourceManager::FindShader(kBlurShader));
  engine::Shader::SetGlobalFloat(kPowerProperty, Power);
  effectCamera = MakeEffectCamera();
}

void EffectBloom::SetPower(bool hdr) {
  Power = hdr ? kHdrPower : kPower;
  if (matBlur.get()) engine::Shader::SetGlobalFloat(kPowerProperty, Power);
}

void EffectBloom::BloomPass(RenderTexture* source) {
  const EffectManager* pool = EffectManager::Instance.get();
  // One live effect of either kind is enough: 0 bloom and 1 role effect still run the pass.
  if (!pool || (pool->effectBloomCount == 0 && pool->roleEffectCount == 0)) return;
  RunBloomPass(effectCamera.get(), effectShader.get(), matBlur.get(), source);
}

void EffectBloomEditor::Awake() {
  effectShader = engine::Shader::Find(kEffectShader);
  if (!matBlur.get()) matBlur = engine::Object::New<Material>(engine::Shader::Find(kBlurShader));
  effectCamera = MakeEffectCamera();
  if (Camera* main = Camera::main()) main->depthTextureMode = engine::DepthTextureMode::Depth;
}

void EffectBloomEditor::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  RunBloomPass(effectCamera.get(), effectShader.get(), matBlur.get(), source);
  // Runs even when the bloom pass returned early, since the destination would otherwise receive no
  // picture. It comes last because the bloom is drawn into the source.
  engine::Graphics::Blit(source, destination);
}

void EffectBloomEditor::OnDestroy() {
  DestroyRef(matBlur.value());
  RemoveCamera(effectCamera);
}

void ReflectEffectBloom() { engine::Reflect<EffectBloomEditor>(); }
