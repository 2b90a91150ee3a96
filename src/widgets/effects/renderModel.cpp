/*
 * Links a camera and a texture widget through one pooled render target: Awake borrows it and hands
 * it to both, OnDestroy unhooks both and gives it back.
 */
#include "widgets/effects/renderModel.h"

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/log/Log.h"
#include "engine/render/RenderTexture.h"
#include "toolkit/UITexture.h"

void renderModel::Awake() {
  targetCamera = gameObject()->GetComponentInChildren<engine::Camera>(true);
  uiTex = gameObject()->GetComponent<toolkit::UITexture>();
  engine::Camera* camera = targetCamera.get();
  toolkit::UITexture* tex = uiTex.get();
  if (!camera || !tex) {
    engine::LogError("renderModel on '" + gameObject()->name() + "' needs a texture widget and a camera below it");
    return;
  }
  engine::RenderTexture* target =
      engine::RenderTexture::GetTemporary(tex->width(), tex->height(), 16, engine::RenderTextureFormat::ARGB32);
  if (!target) return;
  // Kept only once there is a target, so a null rt tells OnDestroy that there is nothing to undo.
  rt = target;
  camera->set_targetTexture(target);
  tex->set_mainTexture(target);
}

void renderModel::OnDestroy() {
  engine::RenderTexture* target = rt.get();
  if (!target) return;
  // Each side is cleared only if it still holds this target, so a texture set since then stays.
  // Both let go before the release, after which the pool may lend the target to others.
  if (engine::Camera* camera = targetCamera.get(); camera && camera->targetTexture() == target)
    camera->set_targetTexture(nullptr);
  if (toolkit::UITexture* tex = uiTex.get(); tex && tex->mainTexture() == target) tex->set_mainTexture(nullptr);
  engine::RenderTexture::ReleaseTemporary(target);
  rt = nullptr;
}

// The scripts add and find it; they reach none of its members.
void ReflectrenderModel() { engine::Reflect<renderModel>(); }
