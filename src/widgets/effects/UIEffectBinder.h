#pragma once

#include <limits>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"

namespace engine {
class Material;
class Renderer;
}  // namespace engine
namespace toolkit {
class UIPanel;
class UIWidget;
}  // namespace toolkit

// Draws an effect's particle, mesh, skinned and trail renderers right after one widget of a
// toolkit panel: binding reserves 2 render-queue slots per renderer behind the widget, and late
// in every frame (after the panels' render-queue pass) every material of the effect takes the
// queue n slots after the widget's draw call (n renderers) and the clip rectangle "_Clip" (left x,
// right x, bottom y, top y in world space). A clipping panel that changes size gives the binder
// its new world rectangle.
class UIEffectBinder : public engine::Behaviour {
  MM_OBJECT(UIEffectBinder, engine::Behaviour)
 public:
  static constexpr float kUnbounded = std::numeric_limits<float>::max();

  UIEffectBinder() = default;

  engine::Ref<toolkit::UIWidget> CurParentWidget;
  engine::Vector4 Clip{-kUnbounded, kUnbounded, -kUnbounded, kUnbounded};
  int LastQueue = 0;
  engine::Ref<toolkit::UIPanel> parentPanel;
  std::vector<engine::Ref<engine::Renderer>> comList;

  // Binds the effect to `widget` (under a toolkit panel), releasing the previous binding.
  void SetParentUIWidget(toolkit::UIWidget* widget);
  // Binds again to the same widget: collects the renderers after the effect's children changed.
  void Refresh();
  // The panel's size-change callback: the clip is taken again once the panel has its new size.
  void OnPanelSizeChange(engine::Vector2 delta);
  void UpdateBinder(bool resetClip);
  void SetUIEffectMaterial(engine::Material* material);

  // What this binding added to the widget's and the panel's slot counts.
  int widgetSlotsAdded() const { return widgetAdded_; }
  int panelSlotsAdded() const { return panelAdded_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The frame's pass over every enabled binder, after the panels' render-queue pass.
  static void UpdateAll();

 private:
  void Release();
  void CollectRenderers();

  // The binding as made, apart from the fields the scripts may write.
  engine::Ref<toolkit::UIWidget> boundWidget_;
  engine::Ref<toolkit::UIPanel> boundPanel_;
  int widgetAdded_ = 0;
  int panelAdded_ = 0;
  bool clipPending_ = false;
};

void ReflectUIEffectBinder();
