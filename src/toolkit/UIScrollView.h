#pragma once

#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "toolkit/UICallbackList.h"
#include "toolkit/UIWidget.h"

namespace toolkit {

class UIPanel;
class UIProgressBar;

// Content that scrolls inside a clipping panel on the same object: a drag moves the panel and
// the opposite way its clip offset, so the content seems to move under a fixed window.
class UIScrollView : public engine::Behaviour {
  MM_OBJECT(UIScrollView, engine::Behaviour)
 public:
  enum class Movement { Horizontal = 0, Vertical = 1, Unrestricted = 2, Custom = 3 };
  enum class DragEffect { None = 0, Momentum = 1, MomentumAndSpring = 2 };
  enum class ShowCondition { Always = 0, OnlyIfNeeded = 1, WhenDragging = 2 };

  UIScrollView() = default;

  Movement movement = Movement::Horizontal;
  engine::Vector2 customMovement{1, 0};
  DragEffect dragEffect = DragEffect::MomentumAndSpring;
  bool restrictWithinPanel = true;
  bool disableDragIfFits = false;
  bool smoothDragStart = true;
  float scrollWheelFactor = 0.25f;
  float momentumAmount = 35;
  UIWidget::Pivot contentPivot = UIWidget::Pivot::TopLeft;
  engine::Ref<UIProgressBar> horizontalScrollBar, verticalScrollBar;
  ShowCondition showScrollBars = ShowCondition::OnlyIfNeeded;

  // Told when a drag starts, with the drag's start offset (0, 0 without a smooth drag start).
  using OnDragNotificationEx = engine::Delegate<void(engine::Vector2)>;
  // Told after each drag step how far the content lies outside the view.
  using OnDragNotificationEx2 = engine::Delegate<void(engine::Vector3)>;
  OnDragNotificationEx onDragStarted;
  OnDragNotificationEx2 onDragOutRange;
  UICallbackList onDragFinished, onMomentumMove, onStoppedMoving;

  UIPanel* panel() const;
  // The content's box in the panel's space; cached until InvalidateBounds (moving the view does
  // not change it: the content moves with the view).
  const engine::Bounds& bounds();
  void InvalidateBounds() { boundsValid_ = false; }
  bool isDragging() const { return dragging_; }
  // The velocity drag steps build up (Momentum, MomentumAndSpring); after release each late step
  // moves the content by its damped amount until it dies out.
  engine::Vector3 currentMomentum{0, 0, 0};
  bool shouldMove();

  // A press stops the content where it is (momentum and spring); its release restricts the
  // content into the view, springing unless dragEffect is None.
  void Press(bool pressed);
  // Moves by the current touch's delta (from the event camera).
  void Drag();
  void Drag(engine::Vector2 screenDelta);
  void Scroll(float delta);
  void MoveRelative(engine::Vector3 relative);
  void MoveAbsolute(engine::Vector3 absolute);
  // 0..1 along each axis: 0 shows the content's left/top edge, 1 its right/bottom edge.
  void SetDragAmount(float x, float y, bool updateScrollbars);
  void ResetPosition();
  // Brings the content inside the view: at once when instant or with DragEffect::None, else by
  // a spring panel of strength 8. False when it is inside already.
  bool RestrictWithinBounds(bool instant, bool horizontal = true, bool vertical = true);
  // Stops a running spring panel where the content is.
  void DisableSpring();
  void UpdateScrollbars(bool recalculateBounds);
  void UpdatePosition();

  // Controls the scripts use.
  bool mIgnoreDrag = false;           // drags do nothing
  bool mSlowDownDragUp = false;       // upward drags of a vertical view move by mSlowDownScale
  bool mSlowDownDragDown = false;     // downward drags likewise
  float mSlowDownScale = 0.1f;
  bool anchorOnSide = true;           // short content is aligned to the left and top edges
  engine::Vector2 mPosition{0, 0};    // the local position when the view was made
  bool bIngoreBounds = false;         // the content bounds leave out withOutRootTrans's subtree
  engine::Ref<engine::Transform> withOutRootTrans;
  engine::Delegate<void(float)> scrollBarChange;  // told each scroll bar's new value
  bool repositionNextUpdate = false;  // the next late step resets the content position

  void IgnoreDrag(bool ignore) { mIgnoreDrag = ignore; }
  void SlowDownDragUp(bool slow) { mSlowDownDragUp = slow; }
  void SlowDownDragDown(bool slow) { mSlowDownDragDown = slow; }
  // Scrolls vertically to a fraction of the content height from where the view started.
  void SetScrollVal(float val);
  void SetToEnd();
  bool IsPressed() const { return pressed_; }
  // Short content that sits more than 3 units below the top of a vertical view.
  bool NotOnTop();
  void SetIngoreAllChilds(bool ingore, engine::Transform* rootTrans);
  // The panel's animated clip-height change: the content moves with it.
  void OnPanelSizeChange(engine::Vector2 delta) { MoveRelative(engine::Vector3(delta.x, delta.y, 0)); }

  void Awake() override;
  void Start() override;
  void LateUpdate() override;

 private:
  bool canMoveHorizontally() const {
    return movement == Movement::Horizontal || movement == Movement::Unrestricted ||
           (movement == Movement::Custom && customMovement.x != 0);
  }
  bool canMoveVertically() const {
    return movement == Movement::Vertical || movement == Movement::Unrestricted ||
           (movement == Movement::Custom && customMovement.y != 0);
  }
  void SetScrollBarValue(UIProgressBar* bar, float value);
  // Moves the content to drag amounts on the axes asked for.
  void MoveToDragAmount(float x, float y, bool onX, bool onY);
  // A scroll bar's value changed (its press or drag, or a script): the content follows.
  void OnScrollBar();
  void LinkScrollBars();
  bool SpringRunning() const;
  // Raises onStoppedMoving once a released drag has come to rest (no momentum, no spring).
  void NoteStopped();

  engine::Ref<UIPanel> panel_;
  engine::Bounds bounds_;
  bool boundsValid_ = false;
  bool pressed_ = false;
  bool dragging_ = false;
  bool stopPending_ = false;       // a released drag still moves
  bool ignoreBarChanges_ = false;  // the view is setting its bars itself
  engine::Ref<UIProgressBar> linkedHorizontal_, linkedVertical_;
};

// Hands an item's press, drag and scroll to its scroll view.
class UIDragScrollView : public engine::Behaviour {
  MM_OBJECT(UIDragScrollView, engine::Behaviour)
 public:
  UIDragScrollView() = default;
  engine::Ref<UIScrollView> scrollView;
  UIScrollView* FindScrollView();
  void OnPress(bool pressed);
  void OnDrag(engine::Vector2 delta);
  void OnScroll(float delta);
};

}  // namespace toolkit
