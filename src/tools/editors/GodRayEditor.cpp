/*
 * Draws a light-shaft effect for a sun object, renewing the shadow map with each image so that a
 * moved sun or changed setting shows at once. Awake builds the materials, textures and shadow
 * camera, and OnDestroy releases them. In between, OnRenderImage calls RenderStaticShadow, which
 * leaves the shadow matrix and light values in the materials, and then runs the light passes that
 * use those materials.
 */
#include "tools/editors/GodRayEditor.h"

#include "core/ConstDefine.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "presentation/FullScreenEffects.h"
#include "presentation/GodRay.h"

namespace editors {

namespace {

engine::Vector4 Widen(const engine::Vector3& v) { return {v.x, v.y, v.z, 0}; }

}  // namespace

void GodRayEditor::Awake() {
  matShadow = engine::Object::New<engine::Material>(engine::Shader::Find("Hidden/GodRayShadowPC"));
  matGodRay = engine::Object::New<engine::Material>(engine::Shader::Find("Hidden/GodRay"));
  matBlur = engine::Object::New<engine::Material>(engine::Shader::Find("Hidden/GodRayFilter"));
  const ScreenSize screen = ScreenSize::Current();
  shadowAddRT = GodRay::LightTermTexture(screen.width, screen.height);
  shadowRT = GodRay::MakeShadowTexture();
  randomTex = GodRay::MakeNoise();
  matShadow->SetTexture("_RandomTex", randomTex.get());

  engine::Camera* main = engine::Camera::main();
  if (main) main->depthTextureMode = engine::DepthTextureMode::Depth;
  shadowCamera = GodRay::MakeShadowCamera(main, ShadowRange);
  // The inverse is taken once, from the projection in force at this moment; without a main camera
  // the identity is used.
  const engine::Matrix4x4 inverseProjection = main ? main->projectionMatrix().inverse() : engine::Matrix4x4::identity();
  matShadow->SetMatrix("_PMatrix", inverseProjection);
  matShadow->SetTexture("_ShadowTex", shadowRT.get());
  matGodRay->SetMatrix("_PMatrix", inverseProjection);
}

void GodRayEditor::OnDestroy() {
  DestroyRef(matShadow);
  DestroyRef(matGodRay);
  DestroyRef(matBlur);
  DestroyRef(shadowRT);
  DestroyRef(shadowAddRT);
  DestroyRef(randomTex);
  DestroyRef(shadowCamera);
}

void GodRayEditor::RenderStaticShadow(engine::Camera& main) {
  engine::Transform* sun = Sun->transform();
  LightPos = sun->position();
  LightDirection = sun->forward();
  engine::RaycastHit hit;
  // When the ray misses the terrain, the shadow map and material values of the last hit stay as
  // they were, and the caller still runs the light passes.
  if (!engine::Physics::Raycast(LightPos, LightDirection, hit, kSunRayLength, ConstDefine::LayerMask::Terrain)) return;
  lightDistance = hit.distance;
  engine::Camera* camera = shadowCamera.get() ? shadowCamera->GetComponent<engine::Camera>() : nullptr;
  if (!camera) return;
  engine::Transform* t = camera->transform();
  // The shadow camera backs away from the main camera against the light, so the map follows the
  // viewer. With the main camera at (0, 10, 0), light pointing straight down and a distance of 50,
  // it stands at (0, 60, 0).
  t->set_position(main.transform()->position() - LightDirection * lightDistance);
  t->set_rotation(engine::Quaternion::LookRotation(LightDirection));
  camera->set_targetTexture(shadowRT.get());
  camera->RenderWithShader(engine::Shader::Find("Hidden/GodRayShadowDepth"), "");
  // The texture is attached for this one render only and detached before the light passes run.
  camera->set_targetTexture(nullptr);
  ++staticShadowRenders;
  const engine::Vector4 light(LightScatter, LightPerviousnessRate, LightPower, 0);
  // The matrix takes world positions into the shadow camera's clip space, so it has to be read
  // after the camera has been placed and turned.
  matShadow->SetMatrix("_ShadowMatrix", camera->projectionMatrix() * camera->worldToCameraMatrix());
  matShadow->SetVector("_LightPos", Widen(t->position()));
  matShadow->SetVector("_Light", light);
  matGodRay->SetVector("_LightDirection", Widen(LightDirection));
  matGodRay->SetColor("_LightColor", LightColor);
  matGodRay->SetVector("_Light", light);
}

void GodRayEditor::OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) {
  engine::Camera* main = engine::Camera::main();
  if (Sun.get() && main && matShadow.get() && shadowAddRT.get()) {
    RenderStaticShadow(*main);
    GodRay::DrawLightPasses(source, *main, {matShadow.get(), matBlur.get(), matGodRay.get(), shadowAddRT.get()},
                            {lastPosition, lastDir, cameraRoatationTime});
  }
  // This copy stands outside the test, so the image still reaches destination when there is no sun
  // or main camera.
  engine::Graphics::Blit(source, destination);
}

}  // namespace editors
