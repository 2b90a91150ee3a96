#pragma once

#include <functional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"
#include "toolkit/UIGeometry.h"
#include "toolkit/UIRect.h"

namespace engine {
class Material;
class Shader;
class Texture;
}  // namespace engine

namespace toolkit {

class UIPanel;
class UIDrawCall;

// A rectangle that draws: size, pivot, depth and colour, and the geometry it fills.
class UIWidget : public UIRect {
  MM_OBJECT(UIWidget, UIRect)
 public:
  enum class Pivot { TopLeft = 0, Top = 1, TopRight = 2, Left = 3, Center = 4, Right = 5, BottomLeft = 6, Bottom = 7, BottomRight = 8 };
  enum class AspectRatioSource { Free = 0, BasedOnWidth = 1, BasedOnHeight = 2 };

  UIWidget() = default;

  int depth() const { return depth_; }
  void set_depth(int d);
  int width() const { return width_; }
  void set_width(int w);
  int height() const { return height_; }
  void set_height(int h);
  engine::Vector2 localSize() const;
  Pivot pivot() const { return pivot_; }
  // Keeps the rectangle in place: the position moves with the pivot.
  void set_pivot(Pivot p);
  // (0, 0) bottom-left to (1, 1) top-right.
  engine::Vector2 pivotOffset() const { return PivotOffset(pivot_); }
  static engine::Vector2 PivotOffset(Pivot p);

  engine::Color color() const { return color_; }
  void set_color(const engine::Color& c);
  float alpha() const override { return color_.a; }
  void set_alpha(float a) override;

  AspectRatioSource keepAspectRatio = AspectRatioSource::Free;
  float aspectRatio = 1;

  // The rectangle as drawn (x0, y0, x1, y1) in the widget's space.
  virtual engine::Vector4 drawingDimensions() const;
  Corners localCorners() const override;
  Corners worldCorners() const override;

  // What batching compares: widgets sharing all three share a draw call.
  virtual engine::Material* material() const;
  virtual void set_material(engine::Material* m);
  virtual engine::Texture* mainTexture() const;
  virtual engine::Shader* shader() const;

  UIPanel* panel() const;
  UIDrawCall* drawCall() const { return drawCall_; }
  bool isVisible() const { return isVisible_; }
  bool hasChanged() const { return changed_; }
  void MarkAsChanged();
  virtual void MakePixelPerfect();

  bool autoResizeBoxCollider = false;
  // Fits the object's box collider to the rectangle.
  void ResizeCollider();
  // The rectangle's box in the widget's space.
  engine::Bounds CalculateBounds() const;
  engine::Bounds CalculateBounds(const engine::Transform* relativeTo) const;
  const UIGeometry& geometry() const { return geometry_; }

  // Fills quads in the widget's space; the default widget draws nothing.
  virtual void OnFill(std::vector<engine::Vector3>& verts, std::vector<engine::Vector2>& uvs,
                      std::vector<engine::Color>& cols);

  // Called with the widget when its position or size changes.
  std::function<void(UIWidget*)> onChange;

  // Render-queue slots this widget takes in its panel.
  int renderCount = 1;
  // The click guard: for fDelayTime seconds of game time after setDisableTime the widget's
  // listener drops clicks (bCanClick false); a time of 0 or less opens it at once.
  float fDelayTime = 0;
  bool bCanClick = true;
  void setDisableTime(float seconds) {
    fDelayTime = seconds;
    bCanClick = seconds <= 0;
  }

  // Sets position and size at once (in the parent's space; pivot kept).
  void SetRect(float x, float y, float w, float h);
  void SetDimensions(int w, int h);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Panel side. Refills when changed or moved relative to the panel; returns whether the
  // panel-space geometry changed.
  bool UpdateGeometry(int frame);
  bool UpdateVisibility(bool visible);
  void AttachToPanel(UIPanel* p);
  void SetDrawCall(UIDrawCall* dc) { drawCall_ = dc; }
  // Finds (or makes) the panel this widget belongs to.
  void CreatePanel();
  void RemoveFromPanel();

 protected:
  bool OnAnchor() override;
  void OnParentChanged() override;
  // Counts the click guard down.
  void OnUpdate() override;
  virtual void OnInit() {}
  // Changes size without notifying; returns whether it changed.
  bool ApplySize(int w, int h);
  void NotifyChanged();

  int depth_ = 0;
  int width_ = 100, height_ = 100;
  Pivot pivot_ = Pivot::Center;
  engine::Color color_ = engine::Color::white();
  engine::Ref<engine::Material> material_;
  engine::Ref<UIPanel> panel_;
  UIDrawCall* drawCall_ = nullptr;
  bool changed_ = true;
  bool isVisible_ = true;
  float lastAlpha_ = -1;
  uint32_t lastVersion_ = ~0u;
  uint32_t lastPanelVersion_ = ~0u;
  UIGeometry geometry_;
};

}  // namespace toolkit
