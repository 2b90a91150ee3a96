/*
 * Turns mouse and touch input into messages for the objects under the pointer. Enabled cameras sit
 * in a list in the UIRegistry: the first one reads the input in Update, and all of them answer hit
 * tests through RaycastAll. Each finger or button has its own record, which is given position and
 * movement and then handed to ProcessPress for press, drag, long press, release and click.
 * Tooltips run on a timer of their own, checked at the end of Update. currentTouch and
 * currentCamera are set for the handlers and cleared when Update ends.
 */
#include "toolkit/UIEventCamera.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/physics/Collider.h"
#include "engine/core/Time.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UIRegistry.h"
#include "toolkit/UIWidget.h"
#include "engine/core/Reflect.h"
#include "toolkit/ToolkitTypes.h"

namespace toolkit {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

UIEventCamera* UIEventCamera::currentCamera = nullptr;
UIEventCamera::MouseOrTouch* UIEventCamera::currentTouch = nullptr;
// -100 means no pointer is being handled: fingers use their fingerId, and mouse buttons 0, 1 and 2
// use -1, -2 and -3.
int UIEventCamera::currentTouchID = -100;
UIEventCamera::ControlScheme UIEventCamera::currentScheme = UIEventCamera::ControlScheme::Touch;
Vector2 UIEventCamera::lastEventPosition{0, 0};
bool UIEventCamera::isDragging = false;
// ProcessPress calls these hooks just before it sends the matching message to the object. They do
// not go through Notify, so they also run for an object that Notify would skip as inactive.
std::function<void(GameObject*)> UIEventCamera::onClick;
std::function<void(GameObject*, bool)> UIEventCamera::onPress;
std::function<void(GameObject*, Vector2)> UIEventCamera::onDrag;
std::function<void(GameObject*)> UIEventCamera::onDragStart;
std::function<void(GameObject*)> UIEventCamera::onDragEnd;

namespace {

// Used twice: as the longest gap between the two clicks of a double click, and as the time a
// lifted finger's record is kept.
constexpr float kDoubleClickTime = 0.25f;
// The tooltip's pointer when it comes from the mouse resting without a button.
constexpr int kHoverPointer = -100;
// Clock rounding: a delay of n frames is due in frame n, not n + 1.
constexpr double kDueSlack = 1e-6;

// Alive and not on its way out: the camera sends nothing to an object being destroyed.
bool Alive(const engine::Ref<GameObject>& ref) {
  GameObject* go = ref.get();
  return go && !go->destroyMarked();
}

// Distance along the ray to an oriented box (the collider in its object's space), or a
// negative value when the ray misses it. UI boxes are flat: a zero thickness still counts.
float RayBox(const engine::Ray& worldRay, const engine::BoxCollider& box) {
  const engine::Transform* t = box.transform();
  Vector3 o = t->InverseTransformPoint(worldRay.origin);
  Vector3 d = t->InverseTransformDirection(worldRay.direction);
  Vector3 s = t->lossyScale();
  // InverseTransformDirection drops scale; put it back so that the box test is in local units.
  d = Vector3(s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0);
  Vector3 lo = box.center - box.size * 0.5f, hi = box.center + box.size * 0.5f;
  float tmin = -std::numeric_limits<float>::infinity(), tmax = std::numeric_limits<float>::infinity();
  // Narrows the stretch of ray inside the box one axis at a time. On an axis the ray does not move
  // along, the origin must already lie between the faces: with faces at -50 and 50, an origin at
  // 60 misses. A flat box has t1 equal to t2, which still passes because only tmin > tmax rejects.
  for (int a = 0; a < 3; ++a) {
    if (std::fabs(d[a]) < 1e-12f) {
      if (o[a] < lo[a] || o[a] > hi[a]) return -1;
      continue;
    }
    float t1 = (lo[a] - o[a]) / d[a], t2 = (hi[a] - o[a]) / d[a];
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return -1;
  }
  if (tmax < 0) return -1;
  // An origin inside the box has a negative tmin, so the hit is clamped to the origin and the
  // distance is 0. The distance is measured in world space, since local lengths of differently
  // scaled boxes cannot be compared.
  Vector3 local = o + d * std::max(tmin, 0.0f);
  return Vector3::Distance(worldRay.origin, t->TransformPoint(local));
}

// Depth of a hit object: its widget's, else the highest of the widgets below it.
bool WidgetDepth(GameObject* go, int& panelDepth, int& widgetDepth) {
  UIWidget* w = go->GetComponent<UIWidget>();
  if (!w) {
    for (UIWidget* c : go->GetComponentsInChildren<UIWidget>())
      if (!w || c->depth() > w->depth()) w = c;
  }
  // The outputs are left as the caller set them, so Raycast ranks a collider without widgets at
  // panel depth 0 and widget depth 0.
  if (!w) return false;
  UIPanel* p = w->panel() ? w->panel() : UIPanel::Find(go->transform());
  panelDepth = p ? p->depth() : 0;
  widgetDepth = w->depth();
  return true;
}

// Inside the clip of every clipping panel above the object.
bool InsideClips(GameObject* go, const Vector3& worldPoint) {
  for (engine::Transform* t = go->transform(); t; t = t->parent())
    if (auto* p = t->gameObject()->GetComponent<UIPanel>(); p && p->hasClipping() && !p->IsVisible(worldPoint))
      return false;
  return true;
}

}  // namespace

engine::Camera* UIEventCamera::cachedCamera() const { return gameObject()->GetComponent<engine::Camera>(); }

GameObject* UIEventCamera::Raycast(Vector2 screenPos) const {
  engine::Camera* cam = cachedCamera();
  engine::Engine* e = engine::Engine::Current();
  if (!cam || !e) return nullptr;
  engine::Ray ray = cam->ScreenPointToRay(Vector3(screenPos.x, screenPos.y, 0));
  const float maxDist = rangeDistance > 0 ? rangeDistance : cam->farClipPlane() - cam->nearClipPlane();
  // An object's layer must be in both masks: a camera cannot hit what it does not draw.
  const int mask = eventReceiverMask & cam->cullingMask;
  const bool ui = eventType == EventType::UI_3D || eventType == EventType::UI_2D;
  GameObject* best = nullptr;
  int bestPanel = 0, bestWidget = 0;
  float bestDist = 0;
  e->store.ForEach([&](engine::Object* o) {
    auto* box = dynamic_cast<engine::BoxCollider*>(o);
    if (!box || box->destroyMarked() || !box->enabled()) return;
    GameObject* go = box->gameObject();
    if (!go || !go->activeInHierarchy() || !(mask & (1 << go->layer()))) return;
    float dist = RayBox(ray, *box);
    if (dist < 0 || dist > maxDist) return;
    if (!ui) {
      // At equal distance the lower instance ID wins, so the result does not depend on the order
      // in which the store is walked.
      if (!best || dist < bestDist || (dist == bestDist && go->GetInstanceID() < best->GetInstanceID()))
        best = go, bestDist = dist;
      return;
    }
    if (!InsideClips(go, ray.GetPoint(dist))) return;
    int pd = 0, wd = 0;
    WidgetDepth(go, pd, wd);
    // Panel depth decides first, then widget depth, and distance only breaks a full tie. A widget
    // of depth 1 in a panel of depth 5 beats one of depth 90 in a panel of depth 2, even if it is
    // farther away.
    bool better = !best || pd > bestPanel || (pd == bestPanel && wd > bestWidget) ||
                  (pd == bestPanel && wd == bestWidget && dist < bestDist);
    if (better) best = go, bestPanel = pd, bestWidget = wd, bestDist = dist;
  });
  return best;
}

GameObject* UIEventCamera::RaycastAll(Vector2 screenPos) {
  std::vector<UIEventCamera*> cams = list();
  // Cameras with greater depth are asked first, and the first hit ends the search, so a lower
  // camera gets the pointer only where those above hit nothing. The stable sort keeps registration
  // order between equal depths.
  std::stable_sort(cams.begin(), cams.end(), [](UIEventCamera* a, UIEventCamera* b) {
    engine::Camera* x = a->cachedCamera();
    engine::Camera* y = b->cachedCamera();
    return (x ? x->depth : 0) > (y ? y->depth : 0);
  });
  for (UIEventCamera* c : cams)
    if (GameObject* go = c->Raycast(screenPos)) return go;
  return nullptr;
}

std::vector<UIEventCamera*> UIEventCamera::list() {
  std::vector<UIEventCamera*> out;
  if (UIRegistry* r = UIRegistry::Find())
    for (const auto& ref : r->eventCameras)
      if (UIEventCamera* c = ref.get(); c && c->isActiveAndEnabled()) out.push_back(c);
  return out;
}

GameObject* UIEventCamera::hoveredObject() {
  UIRegistry* r = UIRegistry::Find();
  return r ? r->hoveredObject.get() : nullptr;
}

GameObject* UIEventCamera::selectedObject() {
  UIRegistry* r = UIRegistry::Find();
  return r ? r->selectedObject.get() : nullptr;
}

void UIEventCamera::set_selectedObject(GameObject* go) {
  UIRegistry& r = UIRegistry::Get();
  GameObject* old = r.selectedObject.get();
  if (old == go) return;
  // Stored before the messages go out, so an OnSelect handler that reads selectedObject already
  // sees the new one. The old object is told first.
  r.selectedObject = go;
  if (old) Notify(old, "OnSelect", false);
  if (go) Notify(go, "OnSelect", true);
}

bool UIEventCamera::IsPressed(const GameObject* go) {
  if (!go) return false;
  UIRegistry* r = UIRegistry::Find();
  if (!r) return false;
  // Asked per item and frame by scrolling lists: no list is built for it.
  for (const auto& ref : r->eventCameras) {
    const UIEventCamera* c = ref.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    for (const auto& t : c->touches_)
      if (t.active && t.pressed.get() == go) return true;
    for (const auto& m : c->mouse_)
      if (m.active && m.pressed.get() == go) return true;
  }
  return false;
}

UIEventCamera::MouseOrTouch* UIEventCamera::FindTouch(int id) {
  // Only the first camera of the list is looked at, as both paths return within the first round.
  // Mouse ids map to buttons by -1 - id, so -2 is button 1.
  for (UIEventCamera* c : list()) {
    // The first enabled camera reads the input (see Update).
    if (id < 0 && id >= -3) return c->mouse_[-1 - id].active ? &c->mouse_[-1 - id] : nullptr;
    // Records of lifted fingers may still be here for double clicks, so a matching id is not
    // enough without active.
    for (auto& t : c->touches_)
      if (t.id == id && t.active) return &t;
    return nullptr;
  }
  return nullptr;
}

void UIEventCamera::ArmTooltip(GameObject* go, int pointer) {
  // Must come before the new target is set, because HideTooltip clears tooltipTarget_.
  HideTooltip();
  tooltipTarget_ = go;
  tooltipPointer_ = pointer;
  tooltipDue_ = engine::Time::realtimeAsDouble() + tooltipDelay;
}

void UIEventCamera::HideTooltip() {
  tooltipTarget_.reset();
  if (GameObject* shown = tooltipShown_.get()) {
    // Cleared before the message, so a handler that leads back here does not send OnTooltip false
    // a second time.
    tooltipShown_.reset();
    Notify(shown, "OnTooltip", false);
  }
}

void UIEventCamera::UpdateTooltip() {
  GameObject* go = tooltipTarget_.get();
  // The target stays set after the tooltip is shown; tooltipShown_ is what keeps it from being
  // sent again each frame.
  if (!go || tooltipShown_.get() || engine::Time::realtimeAsDouble() + kDueSlack < tooltipDue_) return;
  if (go->destroyMarked()) {
    tooltipTarget_.reset();
    return;
  }
  tooltipShown_ = go;
  Notify(go, "OnTooltip", true);
}

UIEventCamera::LongPressDelegate UIEventCamera::onLongPress() {
  UIRegistry* r = UIRegistry::Find();
  return r ? r->onLongPress : LongPressDelegate();
}

void UIEventCamera::set_onLongPress(LongPressDelegate d) { UIRegistry::Get().onLongPress = std::move(d); }

void UIEventCamera::NotifyLongPress(GameObject* go, bool pressed) {
  if (!go) return;
  if (UIRegistry* r = UIRegistry::Find(); r && r->onLongPress) {
    // Copied: the listener may replace itself.
    const LongPressDelegate global = r->onLongPress;
    global(go, pressed);
  }
  // Every release of a pressed object sends false here, even when the press was too short for
  // true, so listeners must accept a false on its own.
  Notify(go, "OnLongPress", pressed);
}

void UIEventCamera::CheckLongPress(MouseOrTouch& t) {
  GameObject* go = t.pressed.get();
  // A press reports its long press at most once: cancelling the click below ends clickPending, and
  // a drag that has begun rules it out.
  if (!go || !t.clickPending || t.dragStarted) return;
  if (engine::Time::unscaledTime() - t.pressTime <= tooltipDelay) return;
  // This press clicks no more; its tooltip (with longPressTooltip) is the tooltip timer's.
  t.CancelClick();
  // With the mouse only the left button counts as a long press. The click is cancelled for the
  // other buttons too.
  const bool held = currentScheme == ControlScheme::Touch || (currentTouchID == -1 && engine::Input::GetMouseButton(0));
  if (held) NotifyLongPress(go, true);
}

void UIEventCamera::Notify(GameObject* go, const char* message, const engine::Variant& arg) {
  if (!go || go->destroyMarked() || !go->activeInHierarchy()) return;
  go->SendMessage(message, arg, false);
}

void UIEventCamera::OnEnable() {
  auto& reg = UIRegistry::Get();
  // A camera may be listed only once. New ones go to the end, so a camera that is disabled and
  // enabled again queues behind the others and may no longer be the one reading input.
  for (const auto& r : reg.eventCameras)
    if (r.get() == this) return;
  reg.eventCameras.emplace_back(this);
}

void UIEventCamera::OnDisable() {
  // Drops dead references along with this camera.
  if (UIRegistry* reg = UIRegistry::Find())
    std::erase_if(reg->eventCameras, [this](const engine::Ref<UIEventCamera>& r) { return !r.get() || r.get() == this; });
}

UIEventCamera::MouseOrTouch& UIEventCamera::TouchFor(int id) {
  // Reusing the record of the same finger carries clickTime and lastClicked over to the next tap,
  // which the double click needs. Adding a record can move the others, so a reference from an
  // earlier call must not be kept.
  for (auto& t : touches_)
    if (t.id == id) return t;
  touches_.push_back(MouseOrTouch{});
  touches_.back().id = id;
  return touches_.back();
}

void UIEventCamera::Update() {
  // Only the first enabled event camera reads the input; the others answer hit tests.
  if (UIRegistry* r = UIRegistry::Find()) {
    for (const auto& ref : r->eventCameras) {
      UIEventCamera* c = ref.get();
      if (!c || !c->isActiveAndEnabled()) continue;
      if (c != this) return;
      break;
    }
  }
  // Touches come first: while a finger is down the mouse is not processed at all.
  if (useTouch && engine::Input::touchCount() > 0) {
    ProcessTouches();
  } else if (useMouse && !engine::Application::isMobilePlatform()) {
    // Phones have no mouse: theirs only mirrors the first finger.
    ProcessMouse();
  }
  UpdateTooltip();
  currentTouch = nullptr;
  currentCamera = nullptr;
}

void UIEventCamera::ProcessTouches() {
  currentScheme = ControlScheme::Touch;
  const int n = engine::Input::touchCount();
  for (int i = 0; i < n; ++i) {
    engine::Touch touch = engine::Input::GetTouch(i);
    if (!allowMultiTouch && touch.fingerId != 0) continue;
    MouseOrTouch& t = TouchFor(touch.fingerId);
    // A finger that was already down when this camera started reading is ignored until it touches
    // anew, since no press was recorded for it.
    if (!t.active && touch.phase != engine::TouchPhase::Began) continue;
    const bool began = touch.phase == engine::TouchPhase::Began;
    const bool ended = touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled;
    if (began) {
      // A reused record still holds the position of the last tap, so movement starts at zero
      // instead of at the jump between the two taps.
      t.totalDelta = Vector2(0, 0);
      t.delta = Vector2(0, 0);
      t.lastPos = touch.position;
    } else {
      t.lastPos = t.pos;
      t.delta = touch.position - t.pos;
      t.totalDelta += t.delta;
    }
    t.pos = touch.position;
    currentTouchID = touch.fingerId;
    ProcessPress(t, began, ended, touchDragThreshold, touchClickThreshold);
  }
  // A lifted finger is kept while a second tap could still make a double click.
  const float now = engine::Time::unscaledTime();
  // A tap clicked at 10.0 s is still known at 10.2 s and dropped at 10.3 s. Fingers still down are
  // kept however old their last click is.
  std::erase_if(touches_, [now](const MouseOrTouch& t) { return !t.active && now - t.clickTime > kDoubleClickTime; });
  currentTouchID = -100;
}

void UIEventCamera::ProcessMouse() {
  Vector3 mp = engine::Input::mousePosition();
  Vector2 pos(mp.x, mp.y);
  bool anyHeld = false;
  for (int b = 0; b < 3; ++b) {
    MouseOrTouch& m = mouse_[b];
    const bool down = engine::Input::GetMouseButtonDown(b);
    const bool up = engine::Input::GetMouseButtonUp(b);
    // Idle buttons are skipped, so the hit test in ProcessPress runs only for buttons in use.
    if (!down && !up && !m.active) continue;
    currentScheme = ControlScheme::Mouse;
    if (down) {
      m.totalDelta = Vector2(0, 0);
      m.delta = Vector2(0, 0);
      m.lastPos = pos;
    } else {
      m.lastPos = m.pos;
      m.delta = pos - m.pos;
      m.totalDelta += m.delta;
    }
    m.pos = pos;
    currentTouchID = -1 - b;
    // A press or a release ends the tooltip of a resting mouse.
    if ((down || up) && tooltipPointer_ == kHoverPointer) HideTooltip();
    ProcessPress(m, down, up, mouseDragThreshold, mouseClickThreshold);
    // Read after ProcessPress, which clears active on release, so hover resumes in the very frame
    // the last button comes up.
    anyHeld = anyHeld || m.active;
  }
  currentTouchID = -100;
  const bool moved = pos != lastMousePos_;
  lastMousePos_ = pos;
  if (!anyHeld) {
    // Hover follows the pointer while no button is held.
    GameObject* over = RaycastAll(pos);
    // The old object hears OnHover false before the new one hears true, and hoveredObject is
    // already updated by the second message.
    if (over != hover_.get()) {
      currentCamera = this;
      UIRegistry::Get().lastEventCamera = this;
      if (tooltipPointer_ == kHoverPointer) HideTooltip();
      if (GameObject* old = hover_.get()) Notify(old, "OnHover", false);
      hover_ = over;
      UIRegistry::Get().hoveredObject = over;
      if (over) Notify(over, "OnHover", true);
    }
    // The tooltip waits for the pointer to rest on its object; once shown it stays until the
    // pointer leaves, presses or releases.
    GameObject* armed = tooltipPointer_ == kHoverPointer ? tooltipTarget_.get() : nullptr;
    GameObject* shown = tooltipPointer_ == kHoverPointer ? tooltipShown_.get() : nullptr;
    if (!over) {
      if (tooltipPointer_ == kHoverPointer) HideTooltip();
    } else if (!shown && (armed != over || moved)) {
      // Each movement starts the delay again, so the mouse must rest for the whole tooltipDelay. A
      // press or release clears the target, so the wait also starts over after a click.
      ArmTooltip(over, kHoverPointer);
    }
    Vector2 scroll = engine::Input::mouseScrollDelta();
    // The wheel reaches the hovered object only while no button is held.
    if (scroll.y != 0 && over) Notify(over, "OnScroll", scroll.y);
  }
}

void UIEventCamera::ProcessPress(MouseOrTouch& t, bool pressed, bool released, float dragThreshold,
                                 float clickThreshold) {
  currentCamera = this;
  UIRegistry::Get().lastEventCamera = this;
  currentTouch = &t;
  lastEventPosition = t.pos;
  // Tested once, before any handler runs, and used for the whole call. Disabled colliders are
  // skipped, so a dragged item with its collider off does not hide the surface it is dropped on.
  GameObject* under = RaycastAll(t.pos);

  if (pressed) {
    // A press on nothing is tracked too, with null objects; it clears the selection below but can
    // neither click nor drag.
    t.active = true;
    t.dragStarted = false;
    t.current = under;
    t.pressed = under;
    t.dragged = under;
    t.last = under;
    t.pressTime = engine::Time::unscaledTime();
    t.clickPending = true;
    // A press ends any tooltip; a held touch or button may show one of its own.
    HideTooltip();
    if (longPressTooltip && under) ArmTooltip(under, currentTouchID);
    if (onPress && under) onPress(under, true);
    Notify(under, "OnPress", true);
    set_selectedObject(under);
  } else if (t.active) {
    // An object destroyed while it was dragged (its panel closed) takes the drag with it: the
    // touch goes on as a press of nothing and tells it nothing more.
    if (t.dragStarted && !Alive(t.dragged)) {
      t.dragStarted = false;
      t.dragged.reset();
      t.CancelClick();
    }
    // With no pressed object left, the rest of this touch can no longer start a drag or click.
    if (!Alive(t.pressed)) t.pressed.reset();
    // The cancellation lasts. With a threshold of 10, moving by (6, 8) reaches it, and coming back
    // to the start does not restore the click.
    if (t.totalDelta.magnitude() >= clickThreshold) t.CancelClick();
    // Movement: a drag starts past the threshold and then reports each frame's delta.
    if (!t.dragStarted && t.pressed.get() && t.totalDelta.magnitude() > dragThreshold) {
      if (tooltipPointer_ == currentTouchID) HideTooltip();
      t.dragStarted = true;
      isDragging = true;
      // Set before the handlers run, because one may put another object in its place, such as the
      // copy a UIDragDropItem makes. That is why t.dragged is read afresh for each call below.
      t.dragged = t.pressed;
      if (onDragStart) onDragStart(t.dragged.get());
      Notify(t.dragged.get(), "OnDragStart");
      Notify(under, "OnDragOver", t.dragged.get());
      isDragging = false;
    }
    // Also runs in the frame the drag starts, but passes on only that frame's movement. With a
    // threshold of 10 and steps of 4, the drag starts at 12 and the first OnDrag gets 4; the 8
    // before it are not reported.
    if (t.dragStarted && t.delta.sqrMagnitude() > 0) {
      // Raised only around the handlers, so it tells a handler that it runs inside a drag step,
      // not that a drag is under way between frames.
      isDragging = true;
      if (under != t.last.get()) {
        Notify(t.last.get(), "OnDragOut", t.dragged.get());
        Notify(under, "OnDragOver", t.dragged.get());
      }
      if (onDrag) onDrag(t.dragged.get(), t.delta);
      Notify(t.dragged.get(), "OnDrag", t.delta);
      isDragging = false;
    }
    // Has to follow the comparison above, which needs the object of the frame before.
    t.last = under;
    t.current = under;
    CheckLongPress(t);
  }

  // Not an else branch: a mouse button can go down and up in one frame, and then press and release
  // are both handled in this call. Movement in the release frame has likewise been reported before
  // OnDragEnd.
  if (released && t.active) {
    if (tooltipPointer_ == currentTouchID) HideTooltip();
    GameObject* press = t.pressed.get();
    if (onPress && press) onPress(press, false);
    Notify(press, "OnPress", false);
    NotifyLongPress(press, false);
    // Checked again because the press handlers just above may have destroyed the dragged object.
    // OnDragEnd comes before OnDrop, so the item finishes its own drag before the surface hears of
    // it.
    if (t.dragStarted && Alive(t.dragged)) {
      if (onDragEnd) onDragEnd(t.dragged.get());
      Notify(t.dragged.get(), "OnDragEnd");
      Notify(under, "OnDrop", t.dragged.get());
    }
    // The release must be over the pressed object, and clickPending must have survived both the
    // movement limit and the long press.
    const bool click = press && under == press && t.clickPending && t.totalDelta.magnitude() < clickThreshold;
    if (click) {
      const float now = engine::Time::unscaledTime();
      if (onClick) onClick(press);
      Notify(press, "OnClick");
      // Clicks at 5.0 s and 5.2 s on one object give two OnClick messages and one OnDoubleClick.
      if (t.lastClicked.get() == press && now - t.clickTime < kDoubleClickTime) {
        Notify(press, "OnDoubleClick");
        // Puts the last click far in the past, so a third quick click does not count as another
        // double click.
        t.clickTime = -1000;
      } else {
        t.clickTime = now;
      }
      t.lastClicked = press;
    }
    // Only the press state is reset; clickTime and lastClicked stay for the next tap.
    t.active = false;
    t.dragStarted = false;
    t.clickPending = false;
    t.pressed.reset();
    t.dragged.reset();
  }
}

// The members templates, messages and scripts reach.
void ReflectUIEventCamera() {
  using engine::Reflect;
  // Scripts can only read the static pointer state, while selectedObject and onLongPress can also
  // be set. The script Raycast drops z and asks all enabled cameras, as RaycastAll does.
  Reflect<UIEventCamera>()
      .Field("eventType", &UIEventCamera::eventType)
      .Field("eventReceiverMask", &UIEventCamera::eventReceiverMask)
      .Field("useMouse", &UIEventCamera::useMouse)
      .Field("useTouch", &UIEventCamera::useTouch)
      .Field("useKeyboard", &UIEventCamera::useKeyboard)
      .Field("useController", &UIEventCamera::useController)
      .Field("allowMultiTouch", &UIEventCamera::allowMultiTouch)
      .Field("mouseDragThreshold", &UIEventCamera::mouseDragThreshold)
      .Field("mouseClickThreshold", &UIEventCamera::mouseClickThreshold)
      .Field("touchDragThreshold", &UIEventCamera::touchDragThreshold)
      .Field("touchClickThreshold", &UIEventCamera::touchClickThreshold)
      .Field("tooltipDelay", &UIEventCamera::tooltipDelay)
      .Field("longPressTooltip", &UIEventCamera::longPressTooltip)
      .StaticProp("selectedObject", &UIEventCamera::selectedObject, &UIEventCamera::set_selectedObject)
      .StaticProp("hoveredObject", &UIEventCamera::hoveredObject)
      .StaticField("isDragging", &UIEventCamera::isDragging, engine::LuaRead)
      .StaticField("currentTouchID", &UIEventCamera::currentTouchID, engine::LuaRead)
      .StaticField("lastEventPosition", &UIEventCamera::lastEventPosition, engine::LuaRead)
      .StaticProp("onLongPress", &UIEventCamera::onLongPress, &UIEventCamera::set_onLongPress)
      .Static("IsPressed", [](engine::GameObject* go) { return UIEventCamera::IsPressed(go); })
      .Static("Raycast", [](engine::Vector3 p) { return UIEventCamera::RaycastAll(engine::Vector2(p.x, p.y)); })
      .Enum<UIEventCamera::EventType>("EventType", {{"World_3D", UIEventCamera::EventType::World_3D},
                                                    {"UI_3D", UIEventCamera::EventType::UI_3D},
                                                    {"World_2D", UIEventCamera::EventType::World_2D},
                                                    {"UI_2D", UIEventCamera::EventType::UI_2D}});
}

}  // namespace toolkit
