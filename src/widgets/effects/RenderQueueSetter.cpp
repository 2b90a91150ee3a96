/*
 * Writes render queues into the materials of an object's renderers. Start and a raised reUpdateIt
 * both lead to ChangeQueue, which stores the offset and hands each renderer to ChangeRender, so a
 * changed field shows only after one of these calls.
 */
#include "widgets/effects/RenderQueueSetter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "toolkit/UIPanel.h"

void RenderQueueSetter::Start() { ChangeQueue(queue); }

void RenderQueueSetter::Update() {
  if (!reUpdateIt) return;
  reUpdateIt = false;
  ChangeQueue(queue);
}

void RenderQueueSetter::ChangeQueue(int q) {
  queue = q;
  for (engine::Renderer* r : gameObject()->GetComponents<engine::Renderer>()) ChangeRender(r);
  if (!isInhert) return;
  for (engine::Renderer* r : gameObject()->GetComponentsInChildren<engine::Renderer>()) ChangeRender(r);
}

void RenderQueueSetter::ChangeRender(engine::Renderer* renderer) {
  if (!renderer) return;
  const toolkit::UIPanel* panel = basePanel.get();
  for (engine::Material* m : renderer->sharedMaterials()) {
    const engine::Shader* shader = m ? m->shader() : nullptr;
    if (!shader) continue;
    // The base comes from the panel or the shader, not from the material's present queue, so a
    // second pass over a material does not add up: base 3000 and offset 5 give 3005 each time.
    const int base = panel ? panel->startingRenderQueue : shader->renderQueue();
    m->set_renderQueue(base + queue);
    lastQueue = m->renderQueue();
  }
}

// Set on object templates; the scripts do not reach it.
void ReflectRenderQueueSetter() {
  using T = RenderQueueSetter;
  engine::Reflect<T>()
      .Field("isInhert", &T::isInhert, engine::Serialized)
      .Field("queue", &T::queue, engine::Serialized)
      .Field("reUpdateIt", &T::reUpdateIt, engine::Serialized)
      .Field("lastQueue", &T::lastQueue, engine::Serialized)
      .Field("basePanel", &T::basePanel, engine::Serialized);
}
