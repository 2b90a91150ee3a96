/*
 * Draws sunlight shafts in stages that share the object's materials and images. Switching on
 * clears everything, makes the resources and looks for the sun; without that, a draw does nothing.
 * Each draw first checks that the stored depth map still covers the player, rendering it again and
 * passing its matrix on if not. The per-frame passes then work on what the caller hands in and
 * write the view's position, direction and turn time back through references for the next frame.
 */
#include "presentation/GodRay.h"

#include <algorithm>
#include <cmath>

#include "control/MainPlayerController.h"
#include "core/ConstDefine.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/sys/Random.h"
#include "presentation/FullScreenEffects.h"
#include "resource/ResourceManager.h"
#include "roles/RoleObject.h"
#include "walkmap/BattleMapSupport.h"

using engine::Material;
using engine::RenderTexture;
using engine::Vector3;
using engine::Vector4;

namespace {

constexpr int kAllPasses = -1;

Vector4 Widen(const Vector3& v) { return {v.x, v.y, v.z, 0}; }

}  // namespace

GodRay::GodRay() : LightDirection(Vector3(-1, -1, -1).normalized()) { Instance.value() = this; }

GodRay::~GodRay() {
  Clear();
  if (Instance.value() == this) Instance.value() = nullptr;
}

engine::Camera* GodRay::ShadowCamera() const {
  return shadowCamera.get() ? shadowCamera->GetComponent<engine::Camera>() : nullptr;
}

// May run twice in a row, as when the controller clears the object and then destroys it: empty
// references are skipped. The zeroed count makes the first draw after a set-up render the static
// shadow.
void GodRay::Clear() {
  DestroyRef(matShadow);
  DestroyRef(matGodRay);
  DestroyRef(matBlur);
  DestroyRef(shadowRT);
  DestroyRef(shadowAddRT);
  DestroyRef(randomTex);
  DestroyRef(shadowCamera);
  staticShadowRenders = 0;
}

void GodRay::SetActive(bool active) {
  // SetUp overwrites the references without destroying what they held, so the old objects have to
  // go first.
  Clear();
  if (active) SetUp();
}

void GodRay::SetLightValues() {
  // Scatter goes in x, perviousness rate in y and power in z. Values stored while no materials
  // exist reach them later through SetUp.
  const Vector4 light(LightScatter, LightPerviousnessRate, LightPower, 0);
  if (matShadow.get()) matShadow->SetVector("_Light", light);
  if (matGodRay.get()) {
    matGodRay->SetVector("_Light", light);
    matGodRay->SetColor("_LightColor", LightColor);
  }
}

void GodRay::SetLight(const engine::Color& color, float power, bool active) {
  activeLight = active;
  LightColor = color;
  LightPower = power;
  SetLightValues();
}

void GodRay::SetUp() {
  matShadow = engine::Object::New<Material>(ResourceManager::FindShader("Hidden/GodRayShadow"));
  matGodRay = engine::Object::New<Material>(ResourceManager::FindShader("Hidden/GodRay"));
  matBlur = engine::Object::New<Material>(ResourceManager::FindShader("Hidden/GodRayFilter"));
  const ScreenSize screen = ScreenSize::Current();
  shadowAddRT = LightTermTexture(screen.width, screen.height);
  shadowRT = MakeShadowTexture();

  randomTex = MakeNoise();
  matShadow->SetTexture("_RandomTex", randomTex.get());

  // Without an object named Sun this stays false and Draw does nothing, though position and
  // direction keep their former values.
  findLight = false;
  if (engine::GameObject* sun = engine::GameObject::Find("Sun")) {
    findLight = true;
    LightPos = sun->transform()->position();
    LightDirection = sun->transform()->forward();
  }
  engine::Camera* main = engine::Camera::main();
  shadowCamera = MakeShadowCamera(main, ShadowRange);

  const engine::Matrix4x4 inverseProjection = main ? main->projectionMatrix().inverse() : engine::Matrix4x4::identity();
  SetLightValues();
  matShadow->SetMatrix("_PMatrix", inverseProjection);
  matShadow->SetTexture("_ShadowTex", shadowRT.get());
  matGodRay->SetMatrix("_PMatrix", inverseProjection);
  matGodRay->SetVector("_LightDirection", Widen(LightDirection));
  lastStaticShadowPos = engine::Vector2(-1000, -1000);

  engine::RaycastHit hit;
  // The distance from the sun to the terrain becomes how far the shadow camera is set back from
  // the ground. When the ray hits nothing within 10000 units, the former distance stays, 200 at
  // first.
  if (engine::Physics::Raycast(LightPos, LightDirection, hit, 10000, ConstDefine::LayerMask::Terrain))
    lightDistance = hit.distance;
}

RenderTexture* GodRay::LightTermTexture(int width, int height) {
  auto* rt = engine::Object::New<RenderTexture>(width / 2, height / 2, 0);
  rt->filterMode = engine::FilterMode::Bilinear;
  return rt;
}

RenderTexture* GodRay::MakeShadowTexture() {
  auto* rt = engine::Object::New<RenderTexture>(kShadowSize, kShadowSize, 16);
  rt->filterMode = engine::FilterMode::Point;
  rt->wrapMode = engine::TextureWrapMode::Clamp;
  return rt;
}

engine::Texture2D* GodRay::MakeNoise() {
  // Noise from the run's seeded generator.
  auto* noise = engine::Object::New<engine::Texture2D>(kNoiseSize, kNoiseSize, engine::TextureFormat::ARGB32, false);
  for (int x = 0; x < kNoiseSize; ++x)
    for (int y = 0; y < kNoiseSize; ++y) {
      const float v = engine::Random::Range(0.0f, 1.0f);
      noise->SetPixel(x, y, engine::Color(v, v, v, v));
    }
  noise->Apply();
  return noise;
}

engine::GameObject* GodRay::MakeShadowCamera(engine::Camera* main, float range) {
  engine::GameObject* go = engine::GameObject::Create("GodRayShadowCamera");
  auto* camera = go->AddComponent<engine::Camera>();
  camera->set_enabled(false);
  camera->cullingMask = ConstDefine::LayerMask::Terrain | ConstDefine::LayerMask::TreeFar | ConstDefine::LayerMask::BuildFar;
  camera->clearFlags = engine::CameraClearFlags::SolidColor;
  camera->backgroundColor = engine::Color(1, 1, 1, 1);
  if (main) {
    camera->set_nearClipPlane(main->nearClipPlane());
    camera->set_farClipPlane(main->farClipPlane());
  }
  camera->depthTextureMode = engine::DepthTextureMode::None;
  camera->set_orthographic(true);
  // Half the height of the view: a range of 150 covers 300 units, about 0.29 units for each of the
  // 1024 shadow texels.
  camera->set_orthographicSize(range);
  engine::Shader::SetGlobalFloat("_CameraFar", camera->farClipPlane());
  return go;
}

void GodRay::RenderStaticShadow() {
  engine::Camera* camera = ShadowCamera();
  if (!camera) return;
  // The stored position holds world x and z, so its y goes into z here. Height is 0 unless the
  // battle map can supply it.
  Vector3 ground(lastStaticShadowPos.x, 0, lastStaticShadowPos.y);
  if (const auto& walk = BattleMapSupport::Instance()) ground = walk->GetHeight(lastStaticShadowPos);
  engine::Transform* t = camera->transform();
  t->set_position(ground - LightDirection * lightDistance);
  t->set_rotation(engine::Quaternion::LookRotation(LightDirection));
  camera->set_targetTexture(shadowRT.get());
  camera->RenderWithShader(ResourceManager::FindShader("Hidden/GodRayShadowDepth"), "");
  camera->set_targetTexture(nullptr);
  // Read after the camera is placed, so the shadow pass maps world points just as this depth map
  // was rendered. A live camera implies a live matShadow, since both are made and cleared
  // together.
  matShadow->SetMatrix("_ShadowMatrix", camera->projectionMatrix() * camera->worldToCameraMatrix());
  matShadow->SetVector("_LightPos", Widen(t->position()));
  ++staticShadowRenders;
}

void GodRay::OnScreenSizeChange(int width, int height) {
  // With no light term there is nothing to resize; SetUp reads the current size itself. A new
  // image drops the light gathered so far.
  if (!shadowAddRT.get()) return;
  DestroyRef(shadowAddRT);
  shadowAddRT = LightTermTexture(width, height);
}

void GodRay::Draw(RenderTexture* source) {
  RoleObject* player = MainPlayerController::InstanceRole();
  engine::Camera* main = engine::Camera::main();
  engine::Camera* shadow = ShadowCamera();
  if (!activeLight || !findLight || !player || !main || !shadow || !matShadow.get() || !shadowAddRT.get()) return;
  const Vector3 p = player->transform()->position();
  // The first draw renders the static shadow where the player stands, so the shadow pass never
  // reads a matrix that was not set; after that only nearing the covered area's edge does.
  const Vector3 l = shadow->transform()->worldToLocalMatrix().MultiplyPoint(p);
  // In the shadow camera's space x runs across the covered area and y up it. With a range of 150,
  // a player beyond 135 to either side, above 150 or below -112.5 triggers a render centred on
  // them.
  if (staticShadowRenders == 0 || std::fabs(l.x) > 0.9f * ShadowRange || l.y > ShadowRange || l.y < -0.75f * ShadowRange) {
    lastStaticShadowPos = engine::Vector2(p.x, p.z);
    RenderStaticShadow();
  }
  DrawLightPasses(source, *main, {matShadow.get(), matBlur.get(), matGodRay.get(), shadowAddRT.get()},
                  {lastPosition, lastDir, cameraRoatationTime});
}

void GodRay::DrawLightPasses(RenderTexture* source, engine::Camera& main, const Passes& passes, ViewTurn turn) {
  const ScreenSize half = ScreenSize::Current().Half();
  RenderTexture* blurred = RenderTexture::GetTemporary(half.width, half.height, 0);
  if (!blurred) return;

  const float now = engine::Time::time(), dt = engine::Time::deltaTime();
  engine::Transform* view = main.transform();
  const Vector3 position = view->position(), forward = view->forward();
  // For unit vectors a dot product under 0.9999 means a turn of more than about 0.8 degrees. The
  // first draw compares with a zero vector, gets 0 and so counts as a turn.
  if (Vector3::Dot(turn.lastDir, forward) < kTurnDot) turn.cameraRoatationTime = now;
  // Full power for 0.4 s after a turn. Later it scales with frame time: at 60 frames a second 0.2
  // if the camera moved more than about 0.03 units since the last draw, otherwise 0.05, capped at
  // 1 on long frames.
  float framePower = 1;
  if (now - turn.cameraRoatationTime >= kTurnHold)
    framePower = (position - turn.lastPosition).sqrMagnitude() > 0.001f ? std::min(dt * 12, 1.0f) : std::min(dt * 3, 1.0f);
  turn.lastPosition = position;
  turn.lastDir = forward;

  passes.shadow->SetFloat("_FramePower", framePower);
  passes.shadow->SetVector("_CameraPos", Widen(position));
  passes.shadow->SetMatrix("_VMatrix", view->localToWorldMatrix());
  engine::Graphics::Blit(source, passes.lightTerm, passes.shadow, kAllPasses);
  passes.blur->SetVector("_Size", Vector4(1.0f / static_cast<float>(blurred->width()), 1.0f / static_cast<float>(blurred->height()), 0, 0));
  engine::Graphics::Blit(passes.lightTerm, blurred, passes.blur, kAllPasses);
  passes.godRay->SetVector("_CameraPos", Widen(position));
  passes.godRay->SetMatrix("_VMatrix", view->localToWorldMatrix());
  passes.godRay->SetTexture("_ShadowBlurTex", blurred);
  engine::Graphics::Blit(passes.lightTerm, source, passes.godRay, kAllPasses);
  // The last blit samples this image through _ShadowBlurTex, so it can be given back only
  // afterwards.
  RenderTexture::ReleaseTemporary(blurred);
}
