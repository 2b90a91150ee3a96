#pragma once

#include <array>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"

namespace toolkit {

// The anchored rectangle: the base of widgets and panels. Alpha multiplies down the hierarchy;
// each side can follow a side of another rectangle (or the position of a plain object).
class UIRect : public engine::Behaviour {
  MM_OBJECT(UIRect, engine::Behaviour)
 public:
  struct AnchorPoint {
    engine::Ref<engine::Transform> target;
    float relative = 0;  // 0 the target's low side, 1 its high side
    int absolute = 0;    // pixels added
    void Set(engine::Transform* t, float rel, int abs) {
      target = t;
      relative = rel;
      absolute = abs;
    }
  };
  enum class AnchorUpdate { OnEnable = 0, OnUpdate = 1, OnStart = 2 };
  using Corners = std::array<engine::Vector3, 4>;  // bottom-left, top-left, top-right, bottom-right

  AnchorPoint leftAnchor, rightAnchor, bottomAnchor, topAnchor;
  AnchorUpdate updateAnchors = AnchorUpdate::OnUpdate;

  virtual float alpha() const = 0;
  virtual void set_alpha(float a) = 0;
  // alpha × the alpha of the rectangles above.
  float finalAlpha() const;
  virtual float CalculateFinalAlpha() const;

  virtual Corners localCorners() const = 0;
  virtual Corners worldCorners() const = 0;
  // Left, top, right and bottom side midpoints in relativeTo's space (world when null).
  virtual Corners GetSides(const engine::Transform* relativeTo) const;

  bool isAnchored() const;
  bool isFullyAnchored() const;
  void ResetAnchors() { anchorsReset_ = true; }
  // Applies the anchors now.
  void UpdateAnchors();
  void SetAnchor(engine::GameObject* go);  // every side to the target's sides, offsets kept 0
  void SetAnchor(engine::Transform* t, int left, int bottom, int right, int top);
  // The nearest rectangle above this one.
  UIRect* parentRect() const;

  // Re-anchors each update until the rectangle settles.
  bool mResetUpdateAnchor = false;
  void makeResetAndUpdateAnchor() { mResetUpdateAnchor = true; }

  void OnEnable() override;
  void Start() override;
  void Update() override;

 protected:
  // Applies the anchor values (sides in the parent's space); returns whether anything moved.
  virtual bool OnAnchor() { return false; }
  virtual void OnUpdate() {}
  virtual void OnParentChanged() {}
  // The anchor side value of one anchor point along x (horizontal) or y.
  float AnchorValue(const AnchorPoint& a, bool horizontal, float current) const;

  bool anchorsReset_ = true;

 private:
  bool pendingEnableAnchor_ = false;
  bool started_ = false;
  const engine::Transform* cachedParent_ = nullptr;
  bool parentCached_ = false;
};

}  // namespace toolkit
