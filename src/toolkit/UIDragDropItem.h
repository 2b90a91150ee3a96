#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector2.h"

namespace toolkit {

// An object that a touch (or mouse button) can pick up and drop elsewhere. A drag that passes
// the restriction lifts the item, or a copy of it with cloneOnDrag, under the drag root; it
// follows the pointer with its collider off and on release goes under the container it is
// dropped on (else back under its old parent), where a grid holding it lays it out again. A drag
// the restriction refuses is left to the rest of the object (its UIDragScrollView moves the view).
// Derived items override the five steps. Scripts follow a drag through three callbacks: the
// start of a drag on the item, the copy made for it, and the drop (the copy's, or the item's
// once it has settled), with the object under the pointer or null.
class UIDragDropItem : public engine::Behaviour {
  MM_OBJECT(UIDragDropItem, engine::Behaviour)
 public:
  enum class Restriction { None = 0, Horizontal = 1, Vertical = 2, PressAndHold = 3 };

  UIDragDropItem() = default;

  Restriction restriction = Restriction::None;
  bool cloneOnDrag = false;
  float pressAndHoldDelay = 1;  // seconds of real time a PressAndHold item is held still
  bool interactable = true;

  using OnDragDropStartEvent = engine::Delegate<void(engine::GameObject* selfObj)>;
  using OnCloneObjEvent = engine::Delegate<void(engine::GameObject* cloneObj)>;
  using OnDragDropEndEvent = engine::Delegate<void(engine::GameObject* selfObj, engine::GameObject* hitObj)>;
  // Free text the scripts attach to the item; its copies carry it.
  std::string DragParam;
  OnDragDropStartEvent mOnDragStart;
  OnCloneObjEvent mCloneCallBack;
  OnDragDropEndEvent mOnDragEnd;
  // Seconds a copy stays after its drop.
  static constexpr float kCloneLinger = 0.1f;

  // Moving now (this item, or for a source of clones the copy it made).
  bool isDragging() const;
  // The copy moving for this item (cloneOnDrag), or null.
  UIDragDropItem* clone() const { return clone_.get(); }
  // The object whose previous parent a drop on nothing returns to.
  engine::Transform* previousParent() const { return parent_.get(); }

  // Lifts the item (or makes and lifts its copy) for the touch that pressed it; the pointer's
  // press, drag and click go to what moves from now on.
  virtual void StartDragging();

  // The messages of the event camera.
  void OnPress(bool pressed);
  void OnDragStart();
  void OnDrag(engine::Vector2 delta);
  void OnDragEnd();

  void Update() override;
  void OnDestroy() override;

 protected:
  // Lifted: under the drag root, collider and drag-scroll off.
  virtual void OnDragDropStart();
  // Follows the pointer by its screen movement.
  virtual void OnDragDropMove(engine::Vector2 delta);
  // Dropped over `surface` (the object under the pointer, null over nothing): a copy tells
  // mOnDragEnd and goes away kCloneLinger seconds later; the item goes under the container there
  // or back under its old parent, collider on, the grids it left and joined lay out again, and
  // then it tells mOnDragEnd.
  virtual void OnDragDropRelease(engine::GameObject* surface);
  // Once per drag, after the release.
  virtual void OnDragDropEnd() {}

 private:
  // Starts moving this object with the pointer `touchId`.
  void BeginMove(int touchId);
  // Ends the move over `surface`.
  void Finish(engine::GameObject* surface);
  bool PassesRestriction(engine::Vector2 totalDelta) const;
  // Makes the copy that moves for this item; null when it cannot be made.
  UIDragDropItem* MakeClone();
  // Runs a script callback; a failure is reported and the drag goes on.
  template <class F>
  void Tell(const char* what, F&& call);
  void SetColliderEnabled(bool on);

  bool pressed_ = false;
  int pressTouch_ = 0;
  double pressTime_ = 0;  // real time
  bool moving_ = false;     // this object follows dragTouch_
  bool hadParent_ = false;
  int dragTouch_ = 0;
  bool isClone_ = false;
  engine::Vector2 catchUp_{0, 0};  // pointer movement made before the lift
  engine::Ref<engine::Transform> parent_;
  engine::Ref<UIDragDropItem> clone_, source_;
};

// A place items can be dropped on: a dropped item goes under reparentTarget (this object when
// unset). Hit through a collider on this object or one below it.
class UIDragDropContainer : public engine::Behaviour {
  MM_OBJECT(UIDragDropContainer, engine::Behaviour)
 public:
  UIDragDropContainer() = default;
  engine::Ref<engine::Transform> reparentTarget;
  engine::Transform* target() { return reparentTarget.get() ? reparentTarget.get() : transform(); }
};

// Marks where dragged items move while they follow the pointer (usually under a panel drawn
// above the others). The last one enabled holds; without one an item moves where it is.
class UIDragDropRoot : public engine::Behaviour {
  MM_OBJECT(UIDragDropRoot, engine::Behaviour)
 public:
  UIDragDropRoot() = default;
  static engine::Transform* root();
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace toolkit
