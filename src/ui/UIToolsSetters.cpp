// The facade's setters: grey, enabled and trigger states, touch colliders and bounds, anchors,
// pivots and flips, the guide frame, the UI screen size and the input lock and listeners.
#include <exception>
#include <stdexcept>
#include <string>

#include "core/LogManager.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "toolkit/ToolkitUtil.h"
#include "toolkit/UIEventCamera.h"
#include "toolkit/UIEventListener.h"
#include "toolkit/UIMath.h"
#include "toolkit/UIRect.h"
#include "toolkit/UIScrollView.h"
#include "toolkit/UISprite.h"
#include "toolkit/UITexture.h"
#include "toolkit/UITypewriter.h"
#include "toolkit/UIWidget.h"
#include "ui/UITools.h"
#include "ui/UiPorts.h"
#include "ui/UiWidgetPorts.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// Runs a member that reports its failures instead of raising them.
template <class F>
void Reported(const char* member, F&& body) {
  // Work done before the throw stays done, and a variable the body was to fill keeps its starting
  // value. The getters below rely on that to return a zero vector on failure.
  try {
    body();
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("UITools.") + member + ": " + e.what());
  }
}

// The object itself, or its descendant of that name when the name is not empty.
GameObject* Resolve(GameObject* go, const std::string& childName) {
  // A null object comes back as null whatever the name, so callers need just one test on the
  // result.
  if (!go || childName.empty()) return go;
  return UITools::Instance()->FindGameObject(go, childName);
}

// What one walk over an object tree does to each object: grey or whiten its sprites and
// textures, and, where asked, switch its box colliders.
struct TreeChange {
  bool grey = false;
  // Gates the descendants only. The root follows the separate `colliders` argument of ChangeTree,
  // so switching a whole tree needs both set.
  bool switchColliders = false;
  // The enabled state to give; read only where colliders are being switched.
  bool collidersOn = false;
};

// Class checks through the reflected classes: far cheaper than dynamic casts in a walk that sees
// every component of a panel.
void ChangeOwn(GameObject& go, const TreeChange& change, bool colliders) {
  // Function-local statics, so the class records are fetched on the first call and reused for
  // every later object.
  static const engine::ClassInfo& basicSprite = toolkit::UIBasicSprite::StaticClass();
  static const engine::ClassInfo& sprite = toolkit::UISprite::StaticClass();
  static const engine::ClassInfo& texture = toolkit::UITexture::StaticClass();
  static const engine::ClassInfo& box = engine::BoxCollider::StaticClass();
  for (engine::Component* c : go.components()) {
    // A component marked for destruction can still be listed, so it is passed over.
    if (c->destroyMarked()) continue;
    const engine::ClassInfo& cls = c->GetClassInfo();
    // The base class is tested first so that one check rules out components of other kinds. A
    // basic sprite that is neither UISprite nor UITexture is left unchanged.
    if (cls.IsA(basicSprite)) {
      if (cls.IsA(sprite))
        static_cast<toolkit::UISprite*>(c)->SetGrey(change.grey);
      else if (cls.IsA(texture))
        static_cast<toolkit::UITexture*>(c)->SetGrey(change.grey);
    } else if (colliders && cls.IsA(box)) {
      // The static cast relies on the IsA test just made; the same holds for the two sprite casts
      // above.
      static_cast<engine::BoxCollider*>(c)->set_enabled(change.collidersOn);
    }
  }
}

// The object and every descendant, inactive ones included; colliders only on `go` itself (when
// `colliders`) and on active descendants.
void ChangeTree(GameObject& go, const TreeChange& change, bool colliders) {
  ChangeOwn(go, change, colliders);
  const engine::Transform* t = go.transform();
  for (engine::Transform* child : t->children()) {
    GameObject& c = *child->gameObject();
    // An inactive object makes everything below it inactive in the hierarchy, so a hidden subtree
    // is greyed or whitened throughout while its colliders keep the state they had.
    ChangeTree(c, change, change.switchColliders && c.activeInHierarchy());
  }
}

void GreyTree(GameObject& go, bool grey) { ChangeTree(go, TreeChange{grey, false, false}, false); }

// The first box collider on the object or, when it is active, on its active descendants.
engine::BoxCollider* FirstActiveCollider(GameObject& go) {
  // The object's own collider is taken even when the object is inactive; the `false` below leaves
  // inactive objects out of the search.
  if (auto* box = go.GetComponent<engine::BoxCollider>()) return box;
  return go.GetComponentInChildren<engine::BoxCollider>(false);
}

// The range is checked before the cast, because a cast would accept a number without a matching
// pivot: 0 and 8 pass, -1 and 9 throw.
toolkit::UIWidget::Pivot PivotOf(int32_t pivot) {
  if (pivot < 0 || pivot > 8) throw std::invalid_argument(std::to_string(pivot) + " is not a toolkit pivot (0 to 8)");
  return static_cast<toolkit::UIWidget::Pivot>(pivot);
}

// The member name serves only the message. The exception is not logged here, so a missing button
// raises in whoever adds or removes a listener.
toolkit::UIEventListener& ListenerOf(GameObject* btn, const char* member) {
  toolkit::UIEventListener* l = toolkit::UIEventListener::Get(btn);
  if (!l) throw std::invalid_argument(std::string("UITools.") + member + ": no button");
  return *l;
}

// The camera raising the current event, or else the one that handles events now.
toolkit::UIEventCamera* CurrentEventCamera() {
  if (toolkit::UIEventCamera::currentCamera) return toolkit::UIEventCamera::currentCamera;
  // List order decides between several usable cameras; null means that none is active and enabled.
  for (toolkit::UIEventCamera* c : toolkit::UIEventCamera::list())
    if (c && c->isActiveAndEnabled()) return c;
  return nullptr;
}

// A widget's rectangle (x and y of the lower-left corner, width, height) in its parent's space.
void FitFrame(toolkit::UIWidget& frame, float x, float y, float w, float h, const Vector3& localPosition) {
  // The position is set after the rectangle so that it is the value that stands, whatever SetRect
  // does to the transform.
  frame.SetRect(x, y, w, h);
  frame.transform()->set_localPosition(localPosition);
}

// The frame fitted to a widget's size: the rectangle centred on the frame's origin.
void FitFrameToWidget(toolkit::UIWidget& frame, const toolkit::UIWidget& target) {
  // The halves are integer divisions rounding toward zero: a width of 101 gives x = -50, so the
  // rectangle runs from -50 to 51. Even sizes are centred exactly.
  const int w = target.width(), h = target.height();
  FitFrame(frame, static_cast<float>(-w / 2), static_cast<float>(-h / 2), static_cast<float>(w),
           static_cast<float>(h), Vector3(0, 0, 0));
}

}  // namespace

void UITools::SetTexGrey(engine::Object* obj, bool grey) {
  // Anything that is not a scene object, null or a component for instance, is ignored without a
  // message.
  Reported("SetTexGrey", [&] {
    if (auto* go = dynamic_cast<GameObject*>(obj)) GreyTree(*go, grey);
  });
}

void UITools::SetTexGrey(GameObject* go, const std::string& sChildName, bool grey) {
  Reported("SetTexGrey", [&] {
    GameObject* target = Resolve(go, sChildName);
    if (target) GreyTree(*target, grey);
  });
}

void UITools::SetEnabled(engine::Object* obj, bool bSetting) {
  // The grey of SetTexGrey and the colliders in one walk.
  Reported("SetEnabled", [&] {
    // The values follow the field order of TreeChange. Disabling gives {true, true, false}: grey,
    // switch colliders, colliders off. The last argument includes the root's own colliders, even
    // if the root is inactive.
    if (auto* go = dynamic_cast<GameObject*>(obj)) ChangeTree(*go, TreeChange{!bSetting, true, bSetting}, true);
  });
}

void UITools::SetChildEnable(GameObject* go, const std::string& sChildName, bool bSetting) {
  // Only the search runs under this member's name; SetEnabled reports its own failures. If the
  // search throws, the target stays null and nothing is changed.
  GameObject* target = nullptr;
  Reported("SetChildEnable", [&] { target = Resolve(go, sChildName); });
  if (target) SetEnabled(target, bSetting);
}

// True greys the object here, the opposite sense to SetChildEnable, where true takes the grey
// away.
void UITools::SetChildGrey(GameObject* go, const std::string& sChildName, bool bSetting) {
  GameObject* target = nullptr;
  Reported("SetChildGrey", [&] { target = Resolve(go, sChildName); });
  if (target) SetTexGrey(static_cast<engine::Object*>(target), bSetting);
}

void UITools::SetChildTrigger(GameObject* go, const std::string& sChildName, bool bSetting) {
  Reported("SetChildTrigger", [&] {
    // Searched even for an empty name: only an object so named is found.
    GameObject* target = go ? Instance()->FindGameObject(go, sChildName) : nullptr;
    if (!target) return;
    // Only the collider on the found object is switched; descendants and grey state are untouched.
    if (auto* box = target->GetComponent<engine::BoxCollider>()) box->set_enabled(bSetting);
  });
}

// Fits the object's box collider to the widgets under it, adding a collider when there is none.
void UITools::ResetItemBoxCollider(GameObject* obj) {
  Reported("ResetItemBoxCollider", [&] {
    if (!obj) return;
    auto* box = obj->GetComponent<engine::BoxCollider>();
    if (!box) box = obj->AddComponent<engine::BoxCollider>();
    // The object is both the reference and the content, so the bounds come out in its own local
    // space, the space in which a collider's centre and size are given.
    const engine::Bounds b = toolkit::UIMath::CalculateRelativeWidgetBounds(obj->transform(), obj->transform());
    box->center = b.center;
    // Extents are half sizes, hence the doubling: extents of 50 by 20 give a box of 100 by 40.
    box->size = b.extents * 2.0f;
    toolkit::ToolkitUtil::AddWidgetCollider(obj);
  });
}

// A null object, a missing collider and a failure all give the zero vector, so callers cannot tell
// these cases apart from the result.
Vector3 UITools::GetBoxColliderSize(GameObject* obj) {
  Vector3 size(0, 0, 0);
  Reported("GetBoxColliderSize", [&] {
    if (const auto* box = obj ? obj->GetComponent<engine::BoxCollider>() : nullptr) size = box->size;
  });
  return size;
}

// Zero is also an ordinary centre, so this result does not show whether a collider exists.
Vector3 UITools::GetBoxColliderCenter(GameObject* obj) {
  Vector3 center(0, 0, 0);
  Reported("GetBoxColliderCenter", [&] {
    if (const auto* box = obj ? obj->GetComponent<engine::BoxCollider>() : nullptr) center = box->center;
  });
  return center;
}

// Measures the widgets in the object's own space and needs no collider; the object's own scale is
// therefore not part of the result.
Vector3 UITools::GetBoundsSize(GameObject* obj) {
  Vector3 size(0, 0, 0);
  Reported("GetBoundsSize", [&] {
    if (!obj) return;
    size = toolkit::UIMath::CalculateRelativeWidgetBounds(obj->transform(), obj->transform()).extents * 2.0f;
  });
  return size;
}

void UITools::ResizeAllCollider(GameObject* obj) {
  Reported("ResizeAllCollider", [&] {
    if (obj) UiPorts::PanelWidgets().UpdateResizeBoxColliders(obj);
  });
}

// Marks the transform and its siblings, not its children. A transform without a parent is marked
// alone.
void UITools::UpdateChildsAnchors(engine::Transform* transform) {
  Reported("UpdateChildsAnchors", [&] {
    if (!transform) return;
    auto mark = [](const engine::Transform* t) {
      // Only a flag is set here; no anchor is recomputed during this call. Objects without a
      // UIRect are skipped.
      if (auto* rect = t->gameObject()->GetComponent<toolkit::UIRect>()) rect->mResetUpdateAnchor = true;
    };
    const engine::Transform* parent = transform->parent();
    if (!parent) {
      mark(transform);
      return;
    }
    // One level only: objects deeper than the parent's direct children are not marked.
    for (int i = 0; i < parent->childCount(); ++i) mark(parent->GetChild(i));
  });
}

// Runs outside Reported, so a missing scroll view or a pivot outside 0 to 8 raises to the caller,
// with the view unchanged.
void UITools::SetScrollViewPivot(GameObject* scrollViewObj, int32_t pivot) {
  auto* view = scrollViewObj ? scrollViewObj->GetComponent<toolkit::UIScrollView>() : nullptr;
  if (!view) throw std::invalid_argument("UITools.SetScrollViewPivot: no scroll view");
  view->contentPivot = PivotOf(pivot);
}

// Failures raise as in SetScrollViewPivot, before the widget is touched.
void UITools::SetUIWeightPivot(toolkit::UIWidget* widget, int32_t pivot) {
  if (!widget) throw std::invalid_argument("UITools.SetUIWeightPivot: no widget");
  widget->set_pivot(PivotOf(pivot));
}

// A null sprite is ignored, but a flip number out of range raises, since the cast below would
// accept it without complaint.
void UITools::SetSpriteFlip(toolkit::UISprite* sprite, int32_t flipType) {
  if (!sprite) return;
  if (flipType < 0 || flipType > 3)
    throw std::invalid_argument("UITools.SetSpriteFlip: " + std::to_string(flipType) + " is not a flip (0 to 3)");
  sprite->set_flip(static_cast<toolkit::UIBasicSprite::Flip>(flipType));
}

// Not wrapped in Reported: an exception from the widget port reaches the caller.
void UITools::SetContainerBackOffset(GameObject* obj, engine::Vector2 offset) {
  if (obj) UiPorts::PanelWidgets().SetContainerBackOffset(obj, offset);
}

// Does nothing when the object or its typewriter is missing.
void UITools::SetTypeWriterParam(GameObject* label, int32_t perScond, float lineDelay) {
  auto* writer = label ? label->GetComponent<toolkit::UITypewriter>() : nullptr;
  if (!writer) return;
  writer->charsPerSecond = perScond;
  writer->delayOnEndLine = lineDelay;
}

// Fits the guide frame to a button using the first source found: a descendant named "_GuideArena",
// then a box collider, then the bounds of all its widgets. Missing arguments or widgets raise. The
// frame is already changed when the result is returned, even if that is false.
bool UITools::SetGuideContain(GameObject* weiget, GameObject* targetBtn) {
  auto* frame = weiget ? weiget->GetComponent<toolkit::UIWidget>() : nullptr;
  if (!frame) throw std::invalid_argument("UITools.SetGuideContain: the guide frame has no widget");
  if (!targetBtn) throw std::invalid_argument("UITools.SetGuideContain: no button");
  if (GameObject* arena = Instance()->FindGameObject(targetBtn, "_GuideArena")) {
    auto* area = arena->GetComponent<toolkit::UIWidget>();
    if (!area) throw std::invalid_argument("UITools.SetGuideContain: \"_GuideArena\" has no widget");
    FitFrameToWidget(*frame, *area);
    return true;
  }
  if (engine::BoxCollider* box = FirstActiveCollider(*targetBtn)) {
    // The collider may sit on a descendant, and the sprite is looked up on that same object. Its
    // size takes precedence over the box.
    if (auto* sprite = box->gameObject()->GetComponent<toolkit::UISprite>()) {
      FitFrameToWidget(*frame, *sprite);
      return true;
    }
    const Vector3 size = box->size, center = box->center;
    // The rectangle is centred on the frame's origin, then the position moves it to the box
    // centre. A box of 80 by 40 centred at (10, -5) gives a corner of (-40, -20) and a position of
    // (10, -5).
    FitFrame(*frame, -0.5f * size.x, -0.5f * size.y, size.x, size.y, Vector3(center.x, center.y, 0));
    // The one path that can return false: a box 5 wide or narrower does so, although the frame has
    // been fitted to it. The height is not tested.
    return size.x > 5;
  }
  // Here size() gives full sizes, so unlike the extents used above it is not doubled.
  const Vector3 size = toolkit::UIMath::CalculateRelativeWidgetBounds(targetBtn->transform(), targetBtn->transform()).size();
  FitFrame(*frame, -0.5f * size.x, -0.5f * size.y, size.x, size.y, Vector3(0, 0, 0));
  return true;
}

// Without a main camera the screen's ratio is used. The casts keep the division from being done in
// integers: 1920 by 1080 gives about 1.78, not 1.
float UITools::GetCameraAspect() {
  if (const engine::Camera* cam = engine::Camera::main()) return cam->aspect();
  return static_cast<float>(engine::Screen::width()) / static_cast<float>(engine::Screen::height());
}

// The camera is looked up afresh on each call, so locking and unlocking affect whichever one is
// current then. Unlocking turns both mouse and touch on, whatever they were before the lock.
void UITools::LockUIOpt(bool isLock) {
  toolkit::UIEventCamera* cam = CurrentEventCamera();
  if (!cam) return;
  cam->useMouse = !isLock;
  cam->useTouch = !isLock;
}

// Adds to the handlers already on the button and does not replace them. A null button raises.
void UITools::addBtnClickListener(GameObject* btn, GoCallback action) {
  ListenerOf(btn, "addBtnClickListener").onClick += std::move(action);
}

// Raises for a null button just as adding does, so callers must drop their listeners while they
// still have the button.
void UITools::delBtnClickListener(GameObject* btn, const GoCallback& action) {
  ListenerOf(btn, "delBtnClickListener").onClick -= action;
}

// Drag-end handlers are kept in a separate event, so the click members neither add nor remove
// them.
void UITools::addBtnDragEndListener(GameObject* btn, GoCallback action) {
  ListenerOf(btn, "addBtnDragEndListener").onDragEnd += std::move(action);
}

void UITools::delBtnDragEndListener(GameObject* btn, const GoCallback& action) {
  ListenerOf(btn, "delBtnDragEndListener").onDragEnd -= action;
}

// The lambdas catch nothing, so members that raise, such as the pivot and listener ones, pass
// their exceptions on to the reflected call. Callbacks are moved in when added but only read when
// removed.
void RegisterUIToolsSetters() {
  using T = UITools;
  using engine::Vector2;
  using Go = GameObject;
  engine::Reflect<UITools>()
      .Method("SetTexGrey", [](T&, engine::Object* obj, bool grey) { T::SetTexGrey(obj, grey); })
      .Method("SetTexGrey", [](T&, Go* go, std::string child, bool grey) { T::SetTexGrey(go, child, grey); })
      .Method("SetEnabled", [](T&, engine::Object* obj, bool on) { T::SetEnabled(obj, on); })
      .Method("SetChildEnable", [](T&, Go* go, std::string child, bool on) { T::SetChildEnable(go, child, on); })
      .Method("SetChildGrey", [](T&, Go* go, std::string child, bool on) { T::SetChildGrey(go, child, on); })
      .Method("SetChildTrigger", [](T&, Go* go, std::string child, bool on) { T::SetChildTrigger(go, child, on); })
      .Method("ResetItemBoxCollider", [](T&, Go* obj) { T::ResetItemBoxCollider(obj); })
      .Method("GetBoxColliderSize", [](T&, Go* obj) { return T::GetBoxColliderSize(obj); })
      .Method("GetBoxColliderCenter", [](T&, Go* obj) { return T::GetBoxColliderCenter(obj); })
      .Method("GetBoundsSize", [](T&, Go* obj) { return T::GetBoundsSize(obj); })
      .Method("ResizeAllCollider", [](T&, Go* obj) { T::ResizeAllCollider(obj); })
      .Method("UpdateChildsAnchors", [](T&, engine::Transform* t) { T::UpdateChildsAnchors(t); })
      .Method("SetScrollViewPivot", [](T&, Go* obj, int32_t pivot) { T::SetScrollViewPivot(obj, pivot); })
      .Method("SetUIWeightPivot", [](T&, toolkit::UIWidget* w, int32_t pivot) { T::SetUIWeightPivot(w, pivot); })
      .Method("SetSpriteFlip", [](T&, toolkit::UISprite* s, int32_t flip) { T::SetSpriteFlip(s, flip); })
      .Method("SetContainerBackOffset", [](T&, Go* obj, Vector2 offset) { T::SetContainerBackOffset(obj, offset); })
      .Method("SetTypeWriterParam",
              [](T&, Go* label, int32_t perScond, float lineDelay) { T::SetTypeWriterParam(label, perScond, lineDelay); })
      .Method("SetGuideContain", [](T&, Go* frame, Go* btn) { return T::SetGuideContain(frame, btn); })
      .Method("SetUIScreenSize", [](T&, Vector2 size) { T::SetUIScreenSize(size); })
      .Method("GetCameraAspect", [](T&) { return T::GetCameraAspect(); })
      .Method("LockUIOpt", [](T&, bool isLock) { T::LockUIOpt(isLock); })
      .Method("addBtnClickListener", [](T&, Go* btn, T::GoCallback f) { T::addBtnClickListener(btn, std::move(f)); })
      .Method("delBtnClickListener", [](T&, Go* btn, T::GoCallback f) { T::delBtnClickListener(btn, f); })
      .Method("addBtnDragEndListener",
              [](T&, Go* btn, T::GoCallback f) { T::addBtnDragEndListener(btn, std::move(f)); })
      .Method("delBtnDragEndListener", [](T&, Go* btn, T::GoCallback f) { T::delBtnDragEndListener(btn, f); });
}
