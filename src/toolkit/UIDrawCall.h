#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine {
class Material;
class Shader;
class Texture;
}  // namespace engine

namespace toolkit {

class UIPanel;
class UIWidget;

// One batch of a panel: consecutive widgets (in depth order) with the same material, texture
// and shader, their vertices in the panel's space, and the material instance it would draw with.
class UIDrawCall {
 public:
  UIPanel* panel = nullptr;
  engine::Ref<engine::Material> baseMaterial;
  engine::Ref<engine::Texture> texture;
  engine::Ref<engine::Shader> shader;
  // The panel's own copy of the material, with the texture, queue and clip set.
  engine::Ref<engine::Material> dynamicMaterial;
  int renderQueue = 3000;
  // Render-queue slots this draw call takes: the renderCount of its last widget.
  int renderQueueCount = 0;
  int depthStart = 0, depthEnd = 0;
  std::vector<engine::Ref<UIWidget>> widgets;
  std::vector<engine::Vector3> verts;
  std::vector<engine::Vector2> uvs;
  std::vector<engine::Color> cols;
  engine::Vector4 clipRange{0, 0, 0, 0};
  engine::Vector2 clipSoftness{0, 0};
  bool isDirty = true;

  int vertexCount() const { return static_cast<int>(verts.size()); }
  int widgetCount() const { return static_cast<int>(widgets.size()); }
  engine::Material* material() const;
  // Empties the buffers; their storage is kept for the next fill.
  void Clear();
  // Appends a widget's panel-space geometry.
  void Append(UIWidget& w);
  // Makes or refreshes the material instance from the base material, texture and shader.
  void UpdateMaterial();
  // The material instance's queue and clip values; a steady frame writes nothing.
  void ApplyQueue(int queue);
  void Release();

 private:
  // What the material instance was last given; cleared when it is made or refreshed again.
  bool applied_ = false;
  int appliedQueue_ = 0;
  engine::Vector4 appliedClip_{0, 0, 0, 0};
  engine::Vector2 appliedSoftness_{0, 0};
};

}  // namespace toolkit
