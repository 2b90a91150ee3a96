/*
 * Draws a chosen set of skinned meshes into a small off-screen texture, blurs it and composites it
 * over the image passing through this component. Awake builds the second camera and the materials
 * once; OnRenderImage then reuses them on each call. The meshes reach that camera by layer: they
 * are moved to the one layer it draws, rendered, and moved off it again before the composite.
 */
#include "gameplay/BoxStarGlow.h"

#include "core/ConstDefine.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "resource/ResourceManager.h"

// Replaces the earlier list rather than adding to it. Null entries may stay in it, since the layer
// switch skips them.
void BoxStarGlow::SetShowObjects(const std::vector<engine::SkinnedMeshRenderer*>& renderers) {
  ShowObjects.assign(renderers.begin(), renderers.end());
}

void BoxStarGlow::Awake() {
  engine::Camera* main = engine::Camera::main();
  cameraobject = engine::GameObject::Create("box_star_glow_camera");
  auto* glow = cameraobject->AddComponent<engine::Camera>();
  // Kept disabled so that it draws only when OnRenderImage asks it to, not in the ordinary camera
  // loop.
  glow->set_enabled(false);
  glow->set_orthographic(false);
  if (main) {
    glow->set_rect(main->rect());
    glow->set_nearClipPlane(main->nearClipPlane());
    glow->set_aspect(main->aspect());
    glow->set_orthographicSize(main->orthographicSize());
    glow->set_fieldOfView(main->fieldOfView());
  }
  glow->set_farClipPlane(1000);
  glow->clearFlags = engine::CameraClearFlags::SolidColor;
  glow->backgroundColor = engine::Color(0, 0, 0, 0);
  glow->cullingMask = ConstDefine::LayerMask::VolumeFog;
  glow->depthTextureMode = engine::DepthTextureMode::None;
  camera_ = glow;
  cameraobject->transform()->SetParent(transform(), false);
  cameraobject->transform()->set_localPosition(engine::Vector3(0, 0, 0));
  cameraobject->transform()->set_localRotation(engine::Quaternion::identity());

  const float W = static_cast<float>(engine::Screen::width()), H = static_cast<float>(engine::Screen::height());
  matblur = engine::Object::New<engine::Material>(ResourceManager::FindShader(kBlurShader));
  // One texel of the reduced textures in UV units: a 1280 wide screen gives textures 160 wide, and
  // 8 / 1280 = 1 / 160 = 0.00625. The tests avoid a division by zero.
  matblur->SetVector("_Size", engine::Vector4(W > 0 ? 8 / W : 0, H > 0 ? 8 / H : 0, 0, 0));
  matadd = engine::Object::New<engine::Material>(ResourceManager::FindShader(kAddShader));
  matadd->SetFloat("_GlowPower", 1);
  onecolorshader = ResourceManager::FindShader(kGlowShader);
}

void BoxStarGlow::OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) {
  // Without meshes, or without the flat-colour shader, the image passes through.
  if (ShowObjects.empty() || !camera_.get() || !onecolorshader.get()) {
    engine::Graphics::Blit(source, destination);
    return;
  }
  const int w = engine::Screen::width() / kDownscale, h = engine::Screen::height() / kDownscale;
  // The meshes need a depth buffer to hide one another; the second texture only receives
  // full-screen copies.
  engine::RenderTexture* first = engine::RenderTexture::GetTemporary(w, h, 16);
  engine::RenderTexture* second = engine::RenderTexture::GetTemporary(w, h, 0);
  // Either request can fail alone, so whichever texture was obtained goes back before the image
  // passes through.
  if (!first || !second) {
    if (first) engine::RenderTexture::ReleaseTemporary(first);
    if (second) engine::RenderTexture::ReleaseTemporary(second);
    engine::Graphics::Blit(source, destination);
    return;
  }
  for (engine::RenderTexture* rt : {first, second}) {
    rt->filterMode = engine::FilterMode::Bilinear;
    rt->wrapMode = engine::TextureWrapMode::Clamp;
  }
  auto moveTo = [this](int layer) {
    for (const auto& r : ShowObjects)
      if (r.get()) r->gameObject()->set_layer(layer);
  };
  moveTo(ConstDefine::Layer::VolumeFog);
  camera_->set_targetTexture(first);
  camera_->RenderWithShader(onecolorshader.get(), "");
  camera_->set_targetTexture(nullptr);
  // The meshes end on this fixed layer, whatever layer they had before.
  moveTo(ConstDefine::Layer::BoxStarEffect);
  // Passes 0 and 1 run twice, each blit reading one texture and writing the other. After four
  // blits the result is back in first, which the add then reads.
  engine::Graphics::Blit(first, second, matblur.get(), 0);
  engine::Graphics::Blit(second, first, matblur.get(), 1);
  engine::Graphics::Blit(first, second, matblur.get(), 0);
  engine::Graphics::Blit(second, first, matblur.get(), 1);
  matadd->SetTexture("_AddTex", first);
  engine::Graphics::Blit(source, destination, matadd.get());
  engine::RenderTexture::ReleaseTemporary(first);
  engine::RenderTexture::ReleaseTemporary(second);
}

void BoxStarGlow::OnDestroy() {
  // The materials were created in Awake and are destroyed here; the shaders came from
  // ResourceManager and are left alone.
  if (matblur.get()) engine::Object::Destroy(matblur.get());
  if (matadd.get()) engine::Object::Destroy(matadd.get());
  matblur = nullptr;
  matadd = nullptr;
}
