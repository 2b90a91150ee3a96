#include "toolkit/UIDragDropItem.h"

#include <cmath>

#include "engine/assets/Instantiate.h"
#include "engine/camera/Camera.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "toolkit/ToolkitPorts.h"
#include "toolkit/ToolkitTypes.h"
#include "toolkit/ToolkitUtil.h"
#include "toolkit/UIEventCamera.h"
#include "toolkit/UIGrid.h"
#include "toolkit/UIRegistry.h"
#include "toolkit/UIRoot.h"
#include "toolkit/UIScrollView.h"

namespace toolkit {

using engine::GameObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;
using Touch = UIEventCamera::MouseOrTouch;

bool UIDragDropItem::isDragging() const {
  if (moving_) return true;
  const UIDragDropItem* copy = clone_.get();
  return copy && copy->moving_;
}

bool UIDragDropItem::PassesRestriction(Vector2 d) const {
  switch (restriction) {
    case Restriction::None: return true;
    case Restriction::Horizontal: return std::fabs(d.x) > std::fabs(d.y);
    case Restriction::Vertical: return std::fabs(d.y) > std::fabs(d.x);
    case Restriction::PressAndHold:
      // (The slack absorbs clock rounding: a delay of n frames is due in frame n.)
      return engine::Time::realtimeAsDouble() - pressTime_ + 1e-6 >= pressAndHoldDelay;
  }
  return false;
}

template <class F>
void UIDragDropItem::Tell(const char* what, F&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    ToolkitPorts::HandlerErrors().Report(std::string("UIDragDropItem.") + what + ": " + e.what());
  }
}

void UIDragDropItem::SetColliderEnabled(bool on) {
  if (auto* c = gameObject()->GetComponent<engine::Collider>()) c->set_enabled(on);
}

void UIDragDropItem::OnPress(bool pressed) {
  const int id = UIEventCamera::currentTouchID;
  if (pressed) {
    // One pointer at a time: a second finger on a held or moving item is not its press.
    if (pressed_ || isDragging() || isClone_) return;
    pressed_ = true;
    pressTouch_ = id;
    pressTime_ = engine::Time::realtimeAsDouble();
  } else if (id == pressTouch_) {
    pressed_ = false;
  }
}

void UIDragDropItem::OnDragStart() {
  const Touch* t = UIEventCamera::currentTouch;
  if (!t || !pressed_ || UIEventCamera::currentTouchID != pressTouch_ || isDragging() || isClone_) return;
  if (!interactable || !isActiveAndEnabled()) return;
  if (mOnDragStart) {
    const engine::Ref<UIDragDropItem> self(this);
    Tell("mOnDragStart", [&] { mOnDragStart(gameObject()); });
    if (!self.get() || !UIEventCamera::currentTouch) return;
  }
  if (!PassesRestriction(t->totalDelta)) return;
  // This frame's movement comes as the drag step that follows; what came before it is caught up.
  catchUp_ = t->totalDelta - t->delta;
  StartDragging();
}

void UIDragDropItem::OnDrag(Vector2 delta) {
  if (moving_ && UIEventCamera::currentTouchID == dragTouch_) OnDragDropMove(delta);
}

void UIDragDropItem::OnDragEnd() {
  if (!moving_ || UIEventCamera::currentTouchID != dragTouch_) return;
  const Touch* t = UIEventCamera::currentTouch;
  Finish(t ? t->current.get() : nullptr);
}

void UIDragDropItem::StartDragging() {
  if (!interactable || isDragging() || isClone_) return;
  Touch* t = UIEventCamera::FindTouch(pressTouch_);
  if (!t || t->pressed.get() != gameObject()) return;
  const int touchId = pressTouch_;
  if (!cloneOnDrag) {
    // The view behind lets go: from now on the pointer moves the item.
    if (auto* dsv = gameObject()->GetComponent<UIDragScrollView>(); dsv && dsv->isActiveAndEnabled()) dsv->OnPress(false);
    BeginMove(touchId);
    return;
  }
  UIDragDropItem* item = MakeClone();
  if (!item) return;
  const engine::Ref<UIDragDropItem> copy(item);
  // The source's press ends here (its view, button and listeners hear it); the copy takes the pointer.
  pressed_ = false;
  gameObject()->SendMessage("OnPress", false, false);
  if (!copy.get()) return;
  item->BeginMove(touchId);
  if (!copy.get() || !item->moving_) return;
  // The copy is the pressed, hovered object now.
  item->gameObject()->SendMessage("OnPress", true, false);
  if (copy.get()) item->gameObject()->SendMessage("OnHover", true, false);
  if (copy.get() && mCloneCallBack) Tell("mCloneCallBack", [&] { mCloneCallBack(item->gameObject()); });
}

UIDragDropItem* UIDragDropItem::MakeClone() {
  Transform* parent = transform()->parent();
  GameObject* copy = engine::Instantiate(gameObject(), parent, false);
  UIDragDropItem* item = copy ? copy->GetComponent<UIDragDropItem>() : nullptr;
  if (!item) {
    if (copy) engine::Object::Destroy(copy);
    return nullptr;
  }
  item->isClone_ = true;
  item->cloneOnDrag = false;
  item->pressed_ = false;
  item->moving_ = false;
  item->clone_.reset();
  item->source_ = this;
  item->catchUp_ = catchUp_;
  item->DragParam = DragParam;
  item->mOnDragEnd = mOnDragEnd;
  item->mOnDragStart = {};
  item->mCloneCallBack = {};
  catchUp_ = Vector2(0, 0);
  clone_ = item;
  // Drawn above everything else under the parent (the copy itself included).
  if (parent) ToolkitUtil::AdjustDepth(copy, ToolkitUtil::CalculateNextDepth(parent->gameObject()));
  return item;
}

void UIDragDropItem::BeginMove(int touchId) {
  Touch* t = UIEventCamera::FindTouch(touchId);
  if (!t) return;
  moving_ = true;
  dragTouch_ = touchId;
  t->dragStarted = true;
  t->pressed = gameObject();
  t->dragged = gameObject();
  t->CancelClick();
  parent_ = transform()->parent();
  hadParent_ = parent_.get() != nullptr;
  const engine::Ref<UIDragDropItem> self(this);
  OnDragDropStart();
  if (!self.get() || !moving_) return;
  if (catchUp_ != Vector2(0, 0)) OnDragDropMove(catchUp_);
  catchUp_ = Vector2(0, 0);
}

void UIDragDropItem::OnDragDropStart() {
  if (Transform* root = UIDragDropRoot::root(); root && root != transform()) transform()->SetParent(root, true);
  SetColliderEnabled(false);
  if (auto* dsv = gameObject()->GetComponent<UIDragScrollView>()) dsv->set_enabled(false);
}

void UIDragDropItem::OnDragDropMove(Vector2 delta) {
  // The same screen movement as the pointer, at the item's own depth before the camera.
  UIEventCamera* ec = UIEventCamera::currentCamera;
  if (!ec) {
    std::vector<UIEventCamera*> cams = UIEventCamera::list();
    ec = cams.empty() ? nullptr : cams.front();
  }
  engine::Camera* cam = ec ? ec->cachedCamera() : nullptr;
  Transform* t = transform();
  if (!cam) {
    const float adj = UIRoot::GetPixelSizeAdjustment(gameObject());
    t->set_localPosition(t->localPosition() + Vector3(delta.x * adj, delta.y * adj, 0));
    return;
  }
  Vector3 screen = cam->WorldToScreenPoint(t->position());
  Vector3 moved = cam->ScreenToWorldPoint(Vector3(screen.x + delta.x, screen.y + delta.y, screen.z));
  t->set_position(t->position() + (moved - cam->ScreenToWorldPoint(screen)));
}

void UIDragDropItem::OnDragDropRelease(GameObject* surface) {
  if (isClone_) {
    // A copy only shows the drag; what a drop does with it is for derived items and scripts.
    GameObject* self = gameObject();
    if (mOnDragEnd) Tell("mOnDragEnd", [&] { mOnDragEnd(self, surface); });
    engine::Object::Destroy(self, kCloneLinger);
    return;
  }
  auto* container = ToolkitUtil::FindInParents<UIDragDropContainer>(surface);
  Transform* home = parent_.get();
  Transform* to = container ? container->target() : home;
  if (to) {
    transform()->SetParent(to, true);
    Vector3 p = transform()->localPosition();
    transform()->set_localPosition(Vector3(p.x, p.y, 0));
  }
  SetColliderEnabled(true);
  UIGrid* joined = to ? ToolkitUtil::FindInParents<UIGrid>(to->gameObject()) : nullptr;
  UIGrid* left = home ? ToolkitUtil::FindInParents<UIGrid>(home->gameObject()) : nullptr;
  if (joined) joined->repositionNow = true;
  if (left && left != joined) left->repositionNow = true;
  if (mOnDragEnd) Tell("mOnDragEnd", [&] { mOnDragEnd(gameObject(), surface); });
}

void UIDragDropItem::Finish(GameObject* surface) {
  moving_ = false;
  pressed_ = false;
  if (!isClone_) {
    if (auto* dsv = gameObject()->GetComponent<UIDragScrollView>()) dsv->set_enabled(true);
  }
  const engine::Ref<UIDragDropItem> self(this);
  OnDragDropRelease(surface);
  if (!self.get()) return;
  if (!isClone_) {
    // The view that drags the item now is the one it was dropped into.
    if (auto* dsv = gameObject()->GetComponent<UIDragScrollView>()) {
      UIScrollView* sv = dsv->scrollView.get();
      if (!sv || !transform()->IsChildOf(sv->transform())) dsv->scrollView = gameObject()->GetComponentInParent<UIScrollView>();
    }
  }
  OnDragDropEnd();
}

void UIDragDropItem::Update() {
  if (moving_) {
    const Touch* t = UIEventCamera::FindTouch(dragTouch_);
    if (isClone_ && !source_.get()) {
      // The item the copy was made from is gone (its panel closed): the copy goes too.
      moving_ = false;
      engine::Object::Destroy(gameObject());
    } else if (hadParent_ && !parent_.get()) {
      // The panel the item was lifted from closed: the item belonged to it.
      moving_ = false;
      engine::Object::Destroy(gameObject());
    } else if (!t || t->dragged.get() != gameObject()) {
      // The pointer went away without a release reaching the item (the camera was switched off).
      Finish(nullptr);
    }
    return;
  }
  if (!pressed_ || restriction != Restriction::PressAndHold || !interactable || isDragging()) return;
  const Touch* t = UIEventCamera::FindTouch(pressTouch_);
  if (!t || t->pressed.get() != gameObject()) {
    pressed_ = false;
    return;
  }
  // Held still (no drag began) for the delay: the item lifts without moving.
  if (!t->dragStarted && PassesRestriction(t->totalDelta)) {
    catchUp_ = t->totalDelta;
    StartDragging();
  }
}

void UIDragDropItem::OnDestroy() {
  if (UIDragDropItem* copy = clone_.get()) engine::Object::Destroy(copy->gameObject());
}

Transform* UIDragDropRoot::root() {
  UIRegistry* r = UIRegistry::Find();
  return r ? r->dragDropRoot.get() : nullptr;
}

void UIDragDropRoot::OnEnable() { UIRegistry::Get().dragDropRoot = transform(); }

void UIDragDropRoot::OnDisable() {
  if (UIRegistry* r = UIRegistry::Find(); r && r->dragDropRoot.get() == transform()) r->dragDropRoot.reset();
}

// The members templates, messages and scripts reach.
void ReflectUIDragDropItem() {
  using engine::Reflect;
  using R = UIDragDropItem::Restriction;
  Reflect<UIDragDropItem>()
      .Field("restriction", &UIDragDropItem::restriction)
      .Field("cloneOnDrag", &UIDragDropItem::cloneOnDrag)
      .Field("pressAndHoldDelay", &UIDragDropItem::pressAndHoldDelay)
      .Field("interactable", &UIDragDropItem::interactable)
      .Field("DragParam", &UIDragDropItem::DragParam)
      .Field("mOnDragStart", &UIDragDropItem::mOnDragStart, engine::LuaRead | engine::LuaWrite)
      .Field("mCloneCallBack", &UIDragDropItem::mCloneCallBack, engine::LuaRead | engine::LuaWrite)
      .Field("mOnDragEnd", &UIDragDropItem::mOnDragEnd, engine::LuaRead | engine::LuaWrite)
      .Prop("isDragging", &UIDragDropItem::isDragging)
      .Method("StartDragging", &UIDragDropItem::StartDragging)
      .Method("OnPress", &UIDragDropItem::OnPress)
      .Method("OnDragStart", &UIDragDropItem::OnDragStart)
      .Method("OnDrag", &UIDragDropItem::OnDrag)
      .Method("OnDragEnd", &UIDragDropItem::OnDragEnd)
      .Enum<R>("Restriction", {{"None", R::None}, {"Horizontal", R::Horizontal}, {"Vertical", R::Vertical},
                               {"PressAndHold", R::PressAndHold}});
}

void ReflectUIDragDropContainer() {
  engine::Reflect<UIDragDropContainer>().Field("reparentTarget", &UIDragDropContainer::reparentTarget);
}

void ReflectUIDragDropRoot() { engine::Reflect<UIDragDropRoot>(); }

}  // namespace toolkit
