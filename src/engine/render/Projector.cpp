/*
 * Keeps a projector in the render state's list from Awake to OnDestroy, computes its world-to-clip
 * matrix afresh on each call from its transform and public fields, and registers those fields by
 * name for reflection.
 */
#include "engine/render/Projector.h"

#include <algorithm>

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/RenderState.h"
#include "engine/render/RenderTypes.h"

namespace engine {

void Projector::Awake() { RenderState::Get().projectors.emplace_back(this); }

void Projector::OnDestroy() {
  // Entries whose projector is already gone are dropped in the same pass.
  std::erase_if(RenderState::Get().projectors, [this](const Ref<Projector>& p) { return !p.get() || p.get() == this; });
}

Matrix4x4 Projector::worldToClipMatrix() const {
  const Matrix4x4 projection =
      orthographic ? Matrix4x4::Ortho(-orthographicSize * aspectRatio, orthographicSize * aspectRatio, -orthographicSize,
                                      orthographicSize, nearClipPlane, farClipPlane)
                   : Matrix4x4::Perspective(fieldOfView, aspectRatio, nearClipPlane, farClipPlane);
  const Transform* t = transform();
  // Unit scale goes into the inverse, so the object's own scale does not change the projection.
  // The z flip turns +z forward into GL's -z: a point 5 ahead gets z = -5.
  const Matrix4x4 view =
      Matrix4x4::Scale(Vector3(1, 1, -1)) * Matrix4x4::TRS(t->position(), t->rotation(), Vector3(1, 1, 1)).inverse();
  return projection * view;
}

void ReflectProjector() {
  Reflect<Projector>()
      .Field("orthographic", &Projector::orthographic)
      .Field("orthographicSize", &Projector::orthographicSize)
      .Field("nearClipPlane", &Projector::nearClipPlane)
      .Field("farClipPlane", &Projector::farClipPlane)
      .Field("fieldOfView", &Projector::fieldOfView)
      .Field("aspectRatio", &Projector::aspectRatio)
      .Field("ignoreLayers", &Projector::ignoreLayers)
      .Field("material", &Projector::material);
}

}  // namespace engine
