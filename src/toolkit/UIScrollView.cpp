/*
 * Scrolls content under a fixed window by moving the panel's object and shifting its clip offset
 * the opposite way. Input comes from the forwarder at the end of the file: a press stops the
 * content, drag steps move it and build momentum, and the late step spends that momentum after
 * release. Content outside the view is brought back at once or by a spring component on the same
 * object. Scroll bars work both ways: the view writes their values, and their changes move the
 * content, with one flag keeping the two from answering each other. The measured content box
 * survives moves, but must be invalidated when the content itself changes.
 */
#include "toolkit/UIScrollView.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "toolkit/UIEventCamera.h"
#include "toolkit/UIMath.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UIProgressBar.h"
#include "toolkit/UIRoot.h"
#include "toolkit/UISpringPanel.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "toolkit/ToolkitTypes.h"

namespace toolkit {

using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

namespace {

// Momentum below this (squared) has died out.
constexpr float kMomentumRest = 1e-8f;
// How hard momentum is damped, and the strength of the spring that brings content back inside.
constexpr float kMomentumDamping = 9;
constexpr float kRestrictStrength = 8;

// The view's edges in the panel's space, inside the softness of a soft clip.
struct ViewRect {
  float left, right, bottom, top;
};
// The clip region holds a centre and full sizes, hence the halving. Only a soft clip loses its
// fading border: centre (0, 0), size 400 by 300 and softness (10, 5) give left -190, right 190,
// bottom -145, top 145.
ViewRect ViewOf(const UIPanel& p) {
  const Vector4 clip = p.finalClipRegion();
  float hx = clip.z * 0.5f, hy = clip.w * 0.5f;
  if (p.clipping() == UIPanel::Clipping::SoftClip) hx -= p.clipSoftness().x, hy -= p.clipSoftness().y;
  return {clip.x - hx, clip.x + hx, clip.y - hy, clip.y + hy};
}

// Clears a flag when the scope ends, whatever a handler in it throws.
struct FlagScope {
  // The end of the scope writes false, not the earlier value, so an inner scope on the same flag
  // would end the outer one's cover too.
  explicit FlagScope(bool& f) : flag(f) { flag = true; }
  ~FlagScope() { flag = false; }
  bool& flag;
};

}  // namespace

UIPanel* UIScrollView::panel() const { return panel_.get(); }

// The panel must sit on the same object. Without it panel_ stays empty, and the methods that move
// content return early.
void UIScrollView::Awake() {
  panel_ = gameObject()->GetComponent<UIPanel>();
  if (!panel_.get()) {
    engine::LogError("UIScrollView '" + name() + "' needs a panel on its object");
    return;
  }
  // Release and momentum skip restricting when the clipping is None, so such a panel is switched
  // to a mode that constrains without cutting anything off.
  if (panel_->clipping() == UIPanel::Clipping::None) panel_->set_clipping(UIPanel::Clipping::ConstrainButDontClip);
  Vector3 local = transform()->localPosition();
  // SetScrollVal measures its target from this starting position, not from the current one.
  mPosition = Vector2(local.x, local.y);
  // An animated clip-height change moves the content with it.
  panel_->onPanelSizeChange += engine::Delegate<void(Vector2)>::Member(this, &UIScrollView::OnPanelSizeChange);
}

// Measures the content and links the bars for the first time; a bar assigned later is linked by
// the next UpdateScrollbars.
void UIScrollView::Start() { UpdateScrollbars(true); }

void UIScrollView::LateUpdate() {
  if (repositionNextUpdate) {
    // Cleared before the reset, so that a request made by a handler during it still counts for the
    // next late step.
    repositionNextUpdate = false;
    ResetPosition();
    return;
  }
  UIPanel* p = panel_.get();
  if (!p) return;
  // Unscaled time keeps the content gliding while the game's own time is slowed or paused.
  const float dt = engine::Time::unscaledDeltaTime();
  if (pressed_) {
    // A finger that holds still bleeds the momentum off: only a moving release flings.
    UIMath::SpringDampen(currentMomentum, kMomentumDamping, dt);
    return;
  }
  if (currentMomentum.sqrMagnitude() > kMomentumRest) {
    // A handler of onMomentumMove may destroy the view; this reference shows it before a member is
    // read again.
    const engine::Ref<UIScrollView> self(this);
    // The call shrinks currentMomentum in place and returns the distance to move in this step.
    MoveRelative(UIMath::SpringDampen(currentMomentum, kMomentumDamping, dt));
    // Once the content passes an edge, this clears the momentum on the corrected axis, and the
    // spring or an instant move takes over.
    if (restrictWithinPanel && p->clipping() != UIPanel::Clipping::None)
      RestrictWithinBounds(false, canMoveHorizontally(), canMoveVertically());
    UpdateScrollbars(false);
    onMomentumMove.Execute();
    if (!self.get() || currentMomentum.sqrMagnitude() > kMomentumRest) return;
  }
  // The remainder is set to exactly zero. While a spring still runs, NoteStopped declines and
  // stopPending_ stays set, so the question is asked again each late step until the spring is
  // done.
  currentMomentum = Vector3(0, 0, 0);
  if (stopPending_) NoteStopped();
}

// The spring component stays on the object after it has landed, so its presence alone says
// nothing: only an enabled one counts as running.
bool UIScrollView::SpringRunning() const {
  const UISpringPanel* sp = gameObject()->GetComponent<UISpringPanel>();
  return sp && sp->enabled();
}

// Reached from both the release and the late step, whichever finds the content at rest first. The
// flag is cleared before the handlers run, so one release is reported once even if a handler leads
// back here.
void UIScrollView::NoteStopped() {
  if (!stopPending_ || pressed_ || currentMomentum.sqrMagnitude() > kMomentumRest || SpringRunning()) return;
  stopPending_ = false;
  onStoppedMoving.Execute();
}

void UIScrollView::DisableSpring() {
  if (UISpringPanel* sp = gameObject()->GetComponent<UISpringPanel>()) sp->set_enabled(false);
}

// Measured relative to the view's own transform, which is why moving the view leaves the cache
// valid. The returned reference is the cache itself, so its values change under a caller that
// holds it across a new measurement.
const engine::Bounds& UIScrollView::bounds() {
  if (!boundsValid_) {
    engine::Transform* without = withOutRootTrans.get();
    // The subtree is left out only while its root still exists and is itself switched on;
    // otherwise the whole content is measured.
    if (bIngoreBounds && without && without->gameObject()->activeSelf())
      bounds_ = UIMath::CalculateRelativeWidgetBoundsWithouts(transform(), transform(), without, false);
    else
      bounds_ = UIMath::CalculateRelativeWidgetBounds(transform(), transform());
    boundsValid_ = true;
  }
  return bounds_;
}

// Without disableDragIfFits the view moves whatever the content's size. With it, some edge must
// lie outside the view: for a clip 400 wide centred on 0 with softness 10, content from -180 to
// 180 fits within -190 to 190, while content starting at -200 does not. Movement on both axes
// needs only one of them to overflow.
bool UIScrollView::shouldMove() {
  UIPanel* p = panel_.get();
  if (!p) return false;
  if (!disableDragIfFits) return true;
  const engine::Bounds& b = bounds();
  Vector4 clip = p->finalClipRegion();
  Vector2 soft = p->clipSoftness();
  float hx = clip.z * 0.5f - soft.x, hy = clip.w * 0.5f - soft.y;
  bool wide = b.min().x < clip.x - hx || b.max().x > clip.x + hx;
  bool tall = b.min().y < clip.y - hy || b.max().y > clip.y + hy;
  if (movement == Movement::Horizontal) return wide;
  if (movement == Movement::Vertical) return tall;
  return wide || tall;
}

void UIScrollView::Press(bool pressed) {
  if (!panel_.get()) return;
  if (pressed) {
    // The finger holds the content: it stops where it is.
    pressed_ = true;
    currentMomentum = Vector3(0, 0, 0);
    DisableSpring();
    // Items may have been added or resized since the last measurement, so each press starts from a
    // fresh box.
    InvalidateBounds();
    return;
  }
  // Must come before NoteStopped below, which reports nothing while the view is pressed.
  // Restricting also comes before it, so that a spring started here is already seen as running and
  // delays the report.
  pressed_ = false;
  if (restrictWithinPanel && panel_->clipping() != UIPanel::Clipping::None)
    RestrictWithinBounds(dragEffect == DragEffect::None, canMoveHorizontally(), canMoveVertically());
  // A press that never dragged skips this, but stopPending_ may still be set from an earlier fling
  // the press cut short; NoteStopped then reports that fling's stop on this release.
  if (dragging_) {
    dragging_ = false;
    stopPending_ = true;
    const engine::Ref<UIScrollView> self(this);
    onDragFinished.Execute();
    if (!self.get()) return;
  }
  // Told now when nothing carries the content on, else once momentum and spring are done.
  NoteStopped();
}

void UIScrollView::Drag() {
  if (UIEventCamera::currentTouch) Drag(UIEventCamera::currentTouch->delta);
}

void UIScrollView::Drag(Vector2 screenDelta) {
  // Deltas without a press before them are dropped. With disableDragIfFits, content that fits the
  // view does not start a drag either.
  if (!pressed_ || !panel_.get() || mIgnoreDrag || !shouldMove()) return;
  // Set by the first accepted step and cleared on release, so onDragStarted is called once per
  // press at most.
  if (!dragging_) {
    dragging_ = true;
    // A smooth start counts the movement the touch made before the drag began.
    Vector2 start(0, 0);
    if (smoothDragStart && UIEventCamera::currentTouch) start = UIEventCamera::currentTouch->totalDelta;
    if (onDragStarted) onDragStarted(start);
  }
  // Screen pixels to the panel's units.
  float adj = UIRoot::GetPixelSizeAdjustment(gameObject());
  // With an adjustment of 1.5, a finger movement of 10 pixels moves the content 15 units.
  Vector3 offset(screenDelta.x * adj, screenDelta.y * adj, 0);
  switch (movement) {
    case Movement::Horizontal: offset.y = 0; break;
    case Movement::Vertical: offset.x = 0; break;
    case Movement::Custom:
      // The factors scale each axis, and 0 locks it: the default (1, 0) leaves only horizontal
      // movement.
      offset.x *= customMovement.x;
      offset.y *= customMovement.y;
      break;
    case Movement::Unrestricted: break;
  }
  // Slowed before the momentum is added, so the fling weakens along with the drag: at a scale of
  // 0.1, a step of 20 units counts as 2 for both.
  if (movement == Movement::Vertical &&
      ((offset.y > 0 && mSlowDownDragUp) || (offset.y < 0 && mSlowDownDragDown)))
    offset.y *= mSlowDownScale;
  // Each step adds to the velocity the release flings with.
  if (dragEffect != DragEffect::None) currentMomentum += offset * (0.01f * momentumAmount * 0.67f);
  // Nothing restricts the content during the drag; it may be pulled past the edges until the
  // release brings it back.
  MoveRelative(offset);
  UpdateScrollbars(false);
  if (onDragOutRange) {
    // The cached box is still right after the move, because it is the clip region that shifted
    // against it.
    const engine::Bounds& b = bounds();
    onDragOutRange(panel_->CalculateConstrainOffset(Vector2(b.min().x, b.min().y), Vector2(b.max().x, b.max().y)));
  }
}

void UIScrollView::Scroll(float delta) {
  if (!panel_.get() || !shouldMove() || delta == 0) return;
  // With the default factor of 0.25, a delta of 0.1 becomes 2.5 units. Apart from Horizontal, each
  // movement mode scrolls vertically, and a positive delta moves the content down, toward its top
  // edge.
  float d = delta * scrollWheelFactor * 100;
  if (movement == Movement::Horizontal) MoveRelative(Vector3(-d, 0, 0));
  else MoveRelative(Vector3(0, -d, 0));
  // Instant, so the wheel stops at the edge instead of springing back from beyond it.
  if (restrictWithinPanel) RestrictWithinBounds(true);
}

// The other moves in this class end up here. Position and clip offset must change together by
// opposite amounts: moving up by 30 adds 30 to the local y and takes 30 from the clip offset's y.
// With only one of them changed, the window would slide along or the content would be cut in the
// wrong place. Bars are not touched, so callers update them.
void UIScrollView::MoveRelative(Vector3 relative) {
  UIPanel* p = panel_.get();
  if (!p) return;
  engine::Transform* t = transform();
  t->set_localPosition(t->localPosition() + relative);
  Vector2 co = p->clipOffset();
  p->set_clipOffset(Vector2(co.x - relative.x, co.y - relative.y));
}

void UIScrollView::MoveAbsolute(Vector3 absolute) {
  engine::Transform* t = transform();
  // Converting both the point and the origin and subtracting cancels the object's position,
  // leaving rotation and scale. At x = 100 with a world scale of 0.5, a movement of 10 gives -180
  // minus -200, which is 20.
  Vector3 a = t->InverseTransformPoint(absolute);
  Vector3 b = t->InverseTransformPoint(Vector3(0, 0, 0));
  MoveRelative(a - b);
}

void UIScrollView::SetDragAmount(float x, float y, bool updateScrollbars) {
  if (!panel_.get()) return;
  InvalidateBounds();
  // Custom and Unrestricted place the content on both axes; the other two leave their locked axis
  // alone.
  MoveToDragAmount(x, y, movement != Movement::Vertical, movement != Movement::Horizontal);
  if (updateScrollbars) UpdateScrollbars(false);
}

// Amount 0 lines up the left or top edges, amount 1 the right or bottom ones. Content from 0 to
// 1000 in a view from 0 to 400 moves by 0 at x = 0, by -600 at x = 1 and by -300 at x = 0.5. The
// result is a shift from the current place: after that last move the view reads 300 to 700, and
// asking for 0.5 again gives 0.
void UIScrollView::MoveToDragAmount(float x, float y, bool onX, bool onY) {
  UIPanel* p = panel_.get();
  if (!p) return;
  const engine::Bounds& b = bounds();
  const ViewRect view = ViewOf(*p);
  Vector3 move(0, 0, 0);
  if (onX) move.x = engine::Mathf::Lerp(view.left - b.min().x, view.right - b.max().x, x);
  if (onY) move.y = engine::Mathf::Lerp(view.top - b.max().y, view.bottom - b.min().y, y);
  MoveRelative(move);
}

void UIScrollView::OnScrollBar() {
  // Changes the view makes to its own bars end here; otherwise each update would cancel the
  // momentum or spring that caused it.
  if (ignoreBarChanges_ || !panel_.get()) return;
  UIProgressBar* h = horizontalScrollBar.get();
  UIProgressBar* v = verticalScrollBar.get();
  // The bar holds the content now: no momentum or spring pulls it elsewhere.
  currentMomentum = Vector3(0, 0, 0);
  DisableSpring();
  FlagScope moving(ignoreBarChanges_);
  // Both bars are applied, whichever one changed. The 0 for a missing bar is never used, because
  // its axis is switched off as well.
  MoveToDragAmount(h ? h->value() : 0, v ? v->value() : 0, h && movement != Movement::Vertical,
                   v && movement != Movement::Horizontal);
}

// Called with each bar update, so it returns early while the same bars are in place.
void UIScrollView::LinkScrollBars() {
  UIProgressBar* h = horizontalScrollBar.get();
  UIProgressBar* v = verticalScrollBar.get();
  if (h == linkedHorizontal_.get() && v == linkedVertical_.get()) return;
  const UICallbackList::Callback follow = UICallbackList::Callback::Member(this, &UIScrollView::OnScrollBar);
  // A bar that only changed from one role to the other keeps its listener.
  for (UIProgressBar* old : {linkedHorizontal_.get(), linkedVertical_.get()})
    if (old && old != h && old != v) old->onChange.Remove(follow);
  // The Contains check keeps a bar that serves both axes from calling the view twice per change.
  for (UIProgressBar* bar : {h, v})
    if (bar && !bar->onChange.Contains(follow)) bar->onChange.Add(follow);
  linkedHorizontal_ = h;
  linkedVertical_ = v;
}

void UIScrollView::ResetPosition() {
  // Drag amounts count y from the top, hence the flip: a pivot offset of (0, 1) becomes the
  // amounts (0, 0), the left and top edges.
  Vector2 po = UIWidget::PivotOffset(contentPivot);
  SetDragAmount(po.x, 1.0f - po.y, false);
  // The second pass measures and places the content again after the first has moved it, and it
  // alone updates the bars.
  SetDragAmount(po.x, 1.0f - po.y, true);
}

// Works out the shift c that brings the content inside, then applies it at once or hands it to a
// spring. With a spring, true means the content is on its way, not that it has arrived.
bool UIScrollView::RestrictWithinBounds(bool instant, bool horizontal, bool vertical) {
  UIPanel* p = panel_.get();
  if (!p) return false;
  const engine::Bounds& b = bounds();
  const bool onX = horizontal && movement != Movement::Vertical;
  const bool onY = vertical && movement != Movement::Horizontal;
  Vector3 c = p->CalculateConstrainOffset(Vector2(b.min().x, b.min().y), Vector2(b.max().x, b.max().y));
  if (anchorOnSide) {
    // Content smaller than the view rests against its left and top edges.
    const Vector4 clip = p->finalClipRegion();
    const Vector2 soft = p->clipping() == UIPanel::Clipping::None ? Vector2(0, 0) : p->clipSoftness();
    const float left = clip.x - clip.z * 0.5f + soft.x, top = clip.y + clip.w * 0.5f - soft.y;
    // This replaces the plain constraint even for short content that is fully visible: 200 wide
    // and starting at -50, in a view whose left edge is -200, it shifts by -150.
    if (onX && b.size().x < clip.z - 2 * soft.x && left != b.min().x) c.x = left - b.min().x;
    if (onY && b.size().y < clip.w - 2 * soft.y && top != b.max().y) c.y = top - b.max().y;
  }
  // The constraint is computed for both axes, so a locked axis has to be dropped before the size
  // of the shift is judged.
  if (!onX) c.x = 0;
  if (!onY) c.y = 0;
  // This compares a squared length, so shifts up to about 0.316 units are left alone: 0.3 gives
  // 0.09 and is ignored, 0.4 gives 0.16 and is corrected.
  if (c.sqrMagnitude() <= 0.1f) return false;
  if (!instant && dragEffect != DragEffect::None) UISpringPanel::Begin(gameObject(), transform()->localPosition() + c, kRestrictStrength);
  else MoveRelative(c);
  // What pushed the content out stops on the axes it is brought back on.
  if (c.x != 0) currentMomentum.x = 0;
  if (c.y != 0) currentMomentum.y = 0;
  return true;
}

// Pass true after the content has changed; plain moves can pass false, since the cached box stays
// valid.
void UIScrollView::UpdateScrollbars(bool recalculateBounds) {
  if (recalculateBounds) InvalidateBounds();
  UIPanel* p = panel_.get();
  if (!p) return;
  // Comes before the early return below, so that bars taken away from the view are unlinked too.
  LinkScrollBars();
  UIProgressBar* h = horizontalScrollBar.get();
  UIProgressBar* v = verticalScrollBar.get();
  if (!h && !v) return;
  const engine::Bounds& b = bounds();
  // The same view edges as SetDragAmount, so a bar's value moves the content to where it reads it.
  const ViewRect view = ViewOf(*p);
  // The share of the hidden length that lies before the view: content from 0 to 1000 in a view
  // from 300 to 700 has 600 units of room and gives 0.5. The check on room also avoids dividing by
  // zero.
  auto amount = [](float contentMin, float contentMax, float viewMin, float viewMax) {
    float room = (contentMax - contentMin) - (viewMax - viewMin);
    if (room <= 0) return 0.0f;
    return engine::Mathf::Clamp01((viewMin - contentMin) / room);
  };
  // Setting the bars tells their listeners, this view among them: it is where they say already.
  FlagScope setting(ignoreBarChanges_);
  if (h) SetScrollBarValue(h, amount(b.min().x, b.max().x, view.left, view.right));
  // The amount counts from the bottom, while a vertical bar counts from the top. Content from
  // -1000 to 0 in a view from -400 to 0 gives 600 / 600 = 1, so the bar reads 0.
  if (v) SetScrollBarValue(v, 1.0f - amount(b.min().y, b.max().y, view.bottom, view.top));
}

void UIScrollView::SetScrollBarValue(UIProgressBar* bar, float value) {
  bar->set_value(value);
  // Reads the value back, so listeners get what the bar holds. They are not told which bar it was.
  if (scrollBarChange) scrollBarChange(bar->value());
}

void UIScrollView::UpdatePosition() { ResetPosition(); }

void UIScrollView::SetScrollVal(float val) {
  UIPanel* p = panel_.get();
  if (!p) return;
  InvalidateBounds();
  const engine::Bounds& b = bounds();
  Vector3 local = transform()->localPosition();
  // Twice the extent is the full content height. From a start y of 100 with an extent of 500, 0.25
  // gives a target of 350; the current position is subtracted next, so repeating a value does not
  // add up.
  float target = mPosition.y + val * 2 * b.extents.y;
  MoveRelative(Vector3(0, target - local.y, 0));
  // Ends as a release does: the content springs back inside the view when it must.
  if (restrictWithinPanel && p->clipping() != UIPanel::Clipping::None) RestrictWithinBounds(false);
}

void UIScrollView::SetToEnd() {
  if (!gameObject()->activeInHierarchy()) return;
  InvalidateBounds();
  Vector2 po = UIWidget::PivotOffset(contentPivot);
  // Amount 1 lines up the bottom edges, while x follows the content pivot. As in ResetPosition,
  // only the second pass updates the bars.
  SetDragAmount(po.x, 1, false);
  SetDragAmount(po.x, 1, true);
}

bool UIScrollView::NotOnTop() {
  UIPanel* p = panel_.get();
  if (!p || movement != Movement::Vertical) return false;
  const engine::Bounds& b = bounds();
  Vector4 clip = p->finalClipRegion();
  float height = b.size().y;
  // Content that fills or exceeds the view never counts, nor does empty content.
  if (height <= 0 || height >= clip.w) return false;
  float viewTop = clip.y + clip.w * 0.5f - p->clipSoftness().y;
  // For a clip 400 high centred on 0 with softness 10, the view's top is 190: content reaching 180
  // leaves a gap of 10 and counts, content reaching 188 does not.
  return viewTop - b.max().y > 3;
}

void UIScrollView::SetIngoreAllChilds(bool ingore, engine::Transform* rootTrans) {
  // Leaving a subtree out needs its root, so a null root switches the feature off whatever the
  // flag says.
  if (ingore && rootTrans) {
    bIngoreBounds = true;
    withOutRootTrans = rootTrans;
  } else {
    bIngoreBounds = false;
    withOutRootTrans.reset();
  }
  // The cached box was measured under the previous setting.
  InvalidateBounds();
}

UIScrollView* UIDragScrollView::FindScrollView() {
  // A view assigned beforehand wins. Otherwise the parents are searched on first use and the
  // result is kept; while none is found, each message searches again.
  if (!scrollView.get()) scrollView = gameObject()->GetComponentInParent<UIScrollView>();
  return scrollView.get();
}

// Messages reach disabled components too: a switched-off forwarder (an item lifted for a drag)
// hands nothing on.
void UIDragScrollView::OnPress(bool pressed) {
  if (!isActiveAndEnabled()) return;
  if (UIScrollView* sv = FindScrollView()) sv->Press(pressed);
}

void UIDragScrollView::OnDrag(Vector2 delta) {
  if (!isActiveAndEnabled()) return;
  if (UIScrollView* sv = FindScrollView()) sv->Drag(delta);
}

void UIDragScrollView::OnScroll(float delta) {
  if (!isActiveAndEnabled()) return;
  if (UIScrollView* sv = FindScrollView()) sv->Scroll(delta);
}

// The members templates, messages and scripts reach.
void ReflectUIScrollView() {
  using engine::Reflect;
  // The strings are what templates and scripts look members up by, so renaming one breaks them
  // even though the code still builds. The two true values for RestrictWithinBounds repeat the
  // default arguments in the class declaration and must change with them. Reading one of the three
  // callback lists yields an empty callback, not the handlers set.
  Reflect<UIScrollView>()
      .Field("movement", &UIScrollView::movement)
      .Field("dragEffect", &UIScrollView::dragEffect)
      .Field("restrictWithinPanel", &UIScrollView::restrictWithinPanel)
      .Field("disableDragIfFits", &UIScrollView::disableDragIfFits)
      .Field("smoothDragStart", &UIScrollView::smoothDragStart)
      .Field("scrollWheelFactor", &UIScrollView::scrollWheelFactor)
      .Field("momentumAmount", &UIScrollView::momentumAmount)
      .Field("contentPivot", &UIScrollView::contentPivot)
      .Field("customMovement", &UIScrollView::customMovement)
      .Field("horizontalScrollBar", &UIScrollView::horizontalScrollBar)
      .Field("verticalScrollBar", &UIScrollView::verticalScrollBar)
      .Field("currentMomentum", &UIScrollView::currentMomentum, engine::LuaRead | engine::LuaWrite)
      .Field("onDragStarted", &UIScrollView::onDragStarted, engine::LuaRead | engine::LuaWrite)
      .Field("onDragOutRange", &UIScrollView::onDragOutRange, engine::LuaRead | engine::LuaWrite)
      .Field("mSlowDownScale", &UIScrollView::mSlowDownScale)
      .Field("anchorOnSide", &UIScrollView::anchorOnSide)
      .Field("repositionNextUpdate", &UIScrollView::repositionNextUpdate)
      .Field("scrollBarChange", &UIScrollView::scrollBarChange, engine::LuaRead | engine::LuaWrite)
      .Field("mIgnoreDrag", &UIScrollView::mIgnoreDrag, engine::Serialized)
      .Field("mSlowDownDragUp", &UIScrollView::mSlowDownDragUp, engine::Serialized)
      .Field("mSlowDownDragDown", &UIScrollView::mSlowDownDragDown, engine::Serialized)
      .Field("bIngoreBounds", &UIScrollView::bIngoreBounds, engine::Serialized)
      .Prop("panel", &UIScrollView::panel)
      .Prop("isDragging", &UIScrollView::isDragging)
      // Assigning a handler replaces the list.
      .Prop("onDragFinished", [](UIScrollView&) { return UICallbackList::Callback(); },
            [](UIScrollView& v, UICallbackList::Callback d) { v.onDragFinished.Set(std::move(d)); })
      .Prop("onMomentumMove", [](UIScrollView&) { return UICallbackList::Callback(); },
            [](UIScrollView& v, UICallbackList::Callback d) { v.onMomentumMove.Set(std::move(d)); })
      .Prop("onStoppedMoving", [](UIScrollView&) { return UICallbackList::Callback(); },
            [](UIScrollView& v, UICallbackList::Callback d) { v.onStoppedMoving.Set(std::move(d)); })
      .Prop("bounds", [](UIScrollView& v) { return v.bounds(); })
      .Method("InvalidateBounds", &UIScrollView::InvalidateBounds)
      .Method("Press", &UIScrollView::Press)
      .Method("Drag", [](UIScrollView& v) { v.Drag(); })
      .Method("Scroll", &UIScrollView::Scroll)
      .Method("MoveRelative", &UIScrollView::MoveRelative)
      .Method("MoveAbsolute", &UIScrollView::MoveAbsolute)
      .Method("SetDragAmount", &UIScrollView::SetDragAmount)
      .Method("ResetPosition", &UIScrollView::ResetPosition)
      .Method("RestrictWithinBounds", &UIScrollView::RestrictWithinBounds, {engine::Variant(true), engine::Variant(true)})
      .Method("DisableSpring", &UIScrollView::DisableSpring)
      .Method("UpdateScrollbars", &UIScrollView::UpdateScrollbars)
      .Method("UpdatePosition", &UIScrollView::UpdatePosition)
      .Method("IgnoreDrag", &UIScrollView::IgnoreDrag)
      .Method("SlowDownDragUp", &UIScrollView::SlowDownDragUp)
      .Method("SlowDownDragDown", &UIScrollView::SlowDownDragDown)
      .Method("SetScrollVal", &UIScrollView::SetScrollVal)
      .Method("SetToEnd", &UIScrollView::SetToEnd)
      .Method("IsPressed", &UIScrollView::IsPressed)
      .Method("NotOnTop", &UIScrollView::NotOnTop)
      .Method("SetIngoreAllChilds", &UIScrollView::SetIngoreAllChilds)
      .Method("OnPanelSizeChange", &UIScrollView::OnPanelSizeChange)
      .Enum<UIScrollView::Movement>("Movement", {{"Horizontal", UIScrollView::Movement::Horizontal},
                                                {"Vertical", UIScrollView::Movement::Vertical},
                                                {"Unrestricted", UIScrollView::Movement::Unrestricted},
                                                {"Custom", UIScrollView::Movement::Custom}})
      .Enum<UIScrollView::DragEffect>("DragEffect", {{"None", UIScrollView::DragEffect::None},
                                                    {"Momentum", UIScrollView::DragEffect::Momentum},
                                                    {"MomentumAndSpring", UIScrollView::DragEffect::MomentumAndSpring}});
}

// The members templates, messages and scripts reach.
void ReflectUIDragScrollView() {
  using engine::Reflect;
  // The method names double as the message names an item receives, so they must stay as they are.
  Reflect<UIDragScrollView>()
      .Field("scrollView", &UIDragScrollView::scrollView)
      .Method("OnPress", &UIDragScrollView::OnPress)
      .Method("OnDrag", &UIDragScrollView::OnDrag)
      .Method("OnScroll", &UIDragScrollView::OnScroll);
}

}  // namespace toolkit
