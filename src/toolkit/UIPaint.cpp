/*
 * Turns the batched quads that panels have built into world-space draws for one camera.
 * AddPanelDraws walks the registry's panels in their stored order, skips those this camera does
 * not show, and appends one RenderDraw for each draw call holding at least one quad. WorldQuads
 * makes the geometry anew on each call, so a moved panel needs no refill of its draw calls, only
 * its current matrix.
 */
#include "toolkit/UIPaint.h"

#include <memory>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "toolkit/UIDrawCall.h"
#include "toolkit/UIEventCamera.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UIRegistry.h"

namespace toolkit {

using engine::Vector3;

namespace {

// A draw call's quads (four vertices each, in panel space) carried into the world.
std::shared_ptr<engine::DrawGeometry> WorldQuads(const UIDrawCall& dc, const engine::Matrix4x4& panelToWorld) {
  auto g = std::make_shared<engine::DrawGeometry>();
  g->vertices.reserve(dc.verts.size());
  for (const Vector3& v : dc.verts) g->vertices.push_back(panelToWorld.MultiplyPoint3x4(v));
  g->uv = dc.uvs;
  g->colors = dc.cols;
  const int quads = static_cast<int>(dc.verts.size() / 4);
  g->indices.reserve(static_cast<std::size_t>(quads) * 6);
  // Vertices come in fours with no index list of their own, so each quad becomes two triangles
  // sharing a diagonal: quad 1 starts at vertex 4 and gives 4, 5, 6 and 6, 7, 4.
  for (int q = 0; q < quads; ++q) {
    const int b = q * 4;
    g->indices.insert(g->indices.end(), {b, b + 1, b + 2, b + 2, b + 3, b});
  }
  return g;
}

}  // namespace

void AddPanelDraws(engine::Camera& camera, std::vector<engine::RenderDraw>& draws) {
  engine::GameObject* cameraObject = camera.gameObject();
  UIRegistry* registry = UIRegistry::Find();
  if (!registry || !cameraObject || !cameraObject->GetComponent<UIEventCamera>()) return;
  for (const engine::Ref<UIPanel>& ref : registry->panels()) {
    UIPanel* panel = ref.get();
    engine::GameObject* go = panel ? panel->gameObject() : nullptr;
    if (!go || !panel->enabled() || !go->activeInHierarchy() || panel->destroyMarked()) continue;
    // The mask with 31 keeps the shift within the 32 bits of the culling mask.
    if ((camera.cullingMask & (1 << (go->layer() & 31))) == 0) continue;
    const engine::Matrix4x4& panelToWorld = panel->transform()->localToWorldMatrix();
    const engine::Vector4 clip = panel->finalClipRegion();
    for (const auto& dc : panel->drawCalls()) {
      if (dc->verts.size() < 4) continue;
      engine::RenderDraw d;
      d.geometry = WorldQuads(*dc, panelToWorld);
      engine::Material* m = dc->dynamicMaterial.get() ? dc->dynamicMaterial.get() : dc->baseMaterial.get();
      engine::SetDrawMaterial(d, m);
      // Set after SetDrawMaterial so that the draw call's own texture and paint mode win over the
      // material's.
      if (dc->texture.get()) d.texture = dc->texture;
      if (dc->shader.get()) d.paint = dc->shader->paintMode();
      d.renderQueue = dc->renderQueue;
      d.sortingOrder = panel->sortingOrder;
      if (panel->hasClipping()) {
        d.clips = true;
        // The region is centre and size, so half the size goes each way: centre x 10 and width 300
        // give -140 to 160.
        d.clipMin = panelToWorld.MultiplyPoint3x4(Vector3(clip.x - clip.z * 0.5f, clip.y - clip.w * 0.5f, 0));
        d.clipMax = panelToWorld.MultiplyPoint3x4(Vector3(clip.x + clip.z * 0.5f, clip.y + clip.w * 0.5f, 0));
      }
      draws.push_back(std::move(d));
    }
  }
}

}  // namespace toolkit
