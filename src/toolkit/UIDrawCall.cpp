/*
 * Gathers the geometry of a run of widgets into one batch and keeps the material instance that
 * batch draws with. A fill clears the buffers and then appends widgets in order. UpdateMaterial
 * must have made the instance before ApplyQueue can write to it; a refresh also drops applied_, so
 * the next ApplyQueue writes queue and clip again.
 */
#include "toolkit/UIDrawCall.h"

#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UIWidget.h"

namespace toolkit {

engine::Material* UIDrawCall::material() const { return dynamicMaterial.get(); }

void UIDrawCall::Clear() {
  widgets.clear();
  verts.clear();
  uvs.clear();
  cols.clear();
}

void UIDrawCall::Append(UIWidget& w) {
  const UIGeometry& g = w.geometry();
  verts.insert(verts.end(), g.rtpVerts.begin(), g.rtpVerts.end());
  uvs.insert(uvs.end(), g.uvs.begin(), g.uvs.end());
  cols.insert(cols.end(), g.cols.begin(), g.cols.end());
  widgets.emplace_back(&w);
}

void UIDrawCall::UpdateMaterial() {
  engine::Material* mat = dynamicMaterial.get();
  engine::Material* base = baseMaterial.get();
  if (!mat) {
    mat = base ? engine::Object::New<engine::Material>(base) : engine::Object::New<engine::Material>(shader.get());
    mat->set_name((base ? base->name() : std::string("UI")) + " (Instance)");
    dynamicMaterial = mat;
  } else if (base) {
    mat->CopyPropertiesFromMaterial(base);
    mat->set_shader(base->shader());
  } else {
    mat->set_shader(shader.get());
  }
  // A shader set on the draw call wins over the base material's, so this has to follow the copy
  // above, which puts the base shader back.
  if (shader.get() && base && base->shader() != shader.get()) mat->set_shader(shader.get());
  if (engine::Texture* t = texture.get()) mat->set_mainTexture(t);
  // Copied properties may have replaced the queue and clip values.
  applied_ = false;
}

void UIDrawCall::ApplyQueue(int queue) {
  renderQueue = queue;
  if (applied_ && queue == appliedQueue_ && clipRange == appliedClip_ && clipSoftness == appliedSoftness_) return;
  engine::Material* m = dynamicMaterial.get();
  // Without an instance applied_ stays false, so the values are written once UpdateMaterial has
  // made one.
  if (!m) return;
  m->set_renderQueue(queue);
  m->SetVector("_ClipRange0", clipRange);
  m->SetVector("_ClipArgs0", engine::Vector4(clipSoftness.x, clipSoftness.y, 0, 1));
  applied_ = true;
  appliedQueue_ = queue;
  appliedClip_ = clipRange;
  appliedSoftness_ = clipSoftness;
}

void UIDrawCall::Release() {
  // Only the instance is destroyed; the base material, texture and shader references stay set.
  if (engine::Material* m = dynamicMaterial.get()) engine::Object::Destroy(m);
  dynamicMaterial.reset();
  applied_ = false;
  Clear();
}

}  // namespace toolkit
