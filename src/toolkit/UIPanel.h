#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"
#include "toolkit/UIDrawCall.h"
#include "toolkit/UIRect.h"

namespace engine {
class Texture;
}

namespace toolkit {

class UIWidget;

// Collects the widgets below it, batches them into draw calls and clips them.
class UIPanel : public UIRect {
  MM_OBJECT(UIPanel, UIRect)
 public:
  enum class RenderQueue { Automatic = 0, StartAt = 1, Explicit = 2 };
  enum class Clipping { None = 0, TextureMask = 1, SoftClip = 3, ConstrainButDontClip = 4 };

  UIPanel() = default;

  int depth() const { return depth_; }
  void set_depth(int d);
  int sortingOrder = 0;
  RenderQueue renderQueue = RenderQueue::Automatic;
  int startingRenderQueue = 3000;

  float alpha() const override { return alpha_; }
  void set_alpha(float a) override;

  Clipping clipping() const { return clipping_; }
  void set_clipping(Clipping c);
  // Centre x, centre y, width, height in the panel's space.
  engine::Vector4 baseClipRegion() const { return baseClipRegion_; }
  void set_baseClipRegion(const engine::Vector4& r);
  engine::Vector2 clipOffset() const { return clipOffset_; }
  void set_clipOffset(const engine::Vector2& o);
  engine::Vector2 clipSoftness() const { return clipSoftness_; }
  void set_clipSoftness(const engine::Vector2& s);
  engine::Ref<engine::Texture> clipTexture;
  bool hasClipping() const { return clipping_ == Clipping::SoftClip || clipping_ == Clipping::TextureMask; }
  bool hasCumulativeClipping() const;
  // The clip rectangle with the offset applied; without clipping, the screen in UI units.
  engine::Vector4 finalClipRegion() const;
  // Upper corner of the view in the panel's space.
  engine::Vector2 GetMax() const;
  engine::Vector2 GetViewSize() const;

  Corners localCorners() const override;
  Corners worldCorners() const override;

  bool IsVisible(const UIWidget& w) const;
  bool IsVisible(const engine::Vector3& worldPos) const;
  // How far a box (panel space) must move to lie inside the clip rectangle.
  engine::Vector3 CalculateConstrainOffset(engine::Vector2 min, engine::Vector2 max) const;
  bool ConstrainTargetToBounds(engine::Transform* target, const engine::Bounds& targetBounds, bool immediate);
  bool ConstrainTargetToBounds(engine::Transform* target, bool immediate);

  // Called when the clip offset moves.
  std::function<void(UIPanel*)> onClipMove;

  const std::vector<engine::Ref<UIWidget>>& widgets() const { return widgets_; }
  const std::vector<std::unique_ptr<UIDrawCall>>& drawCalls() const { return drawCalls_; }

  // Panels by depth, then instance id.
  static std::vector<UIPanel*> list();
  // The panel of a transform: its own or its nearest ancestor's; made on the topmost ancestor
  // when missing and asked to.
  static UIPanel* Find(engine::Transform* t, bool createIfMissing = false);

  void Refresh();
  void RebuildAllDrawCalls() { rebuild_ = true; }
  void SetDirty();
  void SortWidgets();

  // Render-queue slots of the drawn widgets; the animated clip-height change, told to every
  // handler of onPanelSizeChange (the scroll view, bound UI effects) before each step applies.
  int renderQueneCount = 0;
  engine::Event<engine::Vector2> onPanelSizeChange;
  float mDeltaClipHeight = 0;
  float mLerpChangeTime = 0;
  float mLerpChangeTimeCounter = 0;
  void LerpChangeClipHeight(float height, float time);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Frame work, driven by the registry.
  void AddWidget(UIWidget* w);
  void RemoveWidget(UIWidget* w);
  void UpdateSelf(int frame);
  void StepClipAnimation();
  static void AssignRenderQueues(const std::vector<engine::Ref<UIPanel>>& panels);
  int rebuildCount() const { return rebuildCount_; }

 private:
  void FillAllDrawCalls();
  void FillDrawCall(UIDrawCall& dc);
  UIDrawCall* TakeDrawCall(engine::Material* mat, engine::Texture* tex, engine::Shader* sh);
  void ReleaseDrawCalls();
  void MarkWidgetsChanged();

  int depth_ = 0;
  float alpha_ = 1;
  Clipping clipping_ = Clipping::None;
  engine::Vector4 baseClipRegion_{0, 0, 300, 200};
  engine::Vector2 clipOffset_{0, 0};
  engine::Vector2 clipSoftness_{4, 4};
  std::vector<engine::Ref<UIWidget>> widgets_;
  std::vector<std::unique_ptr<UIDrawCall>> drawCalls_;
  std::vector<std::unique_ptr<UIDrawCall>> pool_;
  bool rebuild_ = true;
  bool clipDirty_ = true;
  int rebuildCount_ = 0;
  uint32_t lastVersion_ = ~0u;
};

}  // namespace toolkit
