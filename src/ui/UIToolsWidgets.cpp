// The widget members of UITools: positions between the world, the screen and the UI, tips
// placement, the setters that change one widget of a panel by its child name, colours and the
// binding of input handlers.

#include <cmath>
#include <exception>
#include <stdexcept>

#include "core/LogManager.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/text/StringUtil.h"
#include "toolkit/UIEventCamera.h"
#include "toolkit/UIEventListener.h"
#include "toolkit/UILabel.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UIRegistry.h"
#include "toolkit/UISprite.h"
#include "toolkit/UITexture.h"
#include "toolkit/UIWidget.h"
#include "ui/UITools.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using toolkit::UILabel;
using toolkit::UIWidget;

// The camera through which the UI handled its most recent input event.
engine::Camera* UiEventCamera() {
  // The registry, its last event camera and that object's cached camera may each be missing, for
  // instance before any input was handled. A gap gives null, and the callers then return a zero
  // vector or leave the object where it is.
  toolkit::UIRegistry* registry = toolkit::UIRegistry::Find();
  toolkit::UIEventCamera* last = registry ? registry->lastEventCamera.get() : nullptr;
  return last ? last->cachedCamera() : nullptr;
}

// The child name rule: `go` itself for an empty name, else its descendant of that name.
GameObject* ChildOrSelf(GameObject* go, const std::string& name) {
  // An empty name hands back `go` unchecked, so the result can be null even without a search.
  // Callers have to test it or go through RequireChild.
  return name.empty() ? go : UITools::Instance()->FindGameObject(go, name);
}

// The throwing form of ChildOrSelf, for members where a missing child is an error. A null `go`
// with an empty name ends here too, and the message then says "nil" instead of dereferencing it.
GameObject* RequireChild(GameObject* go, const std::string& name) {
  GameObject* target = ChildOrSelf(go, name);
  if (!target) throw std::runtime_error("no object \"" + name + "\" below " + (go ? go->name() : std::string("nil")));
  return target;
}

// Looks on the object itself only, not below it. `what` does nothing but name the component in the
// message that Guarded later logs.
template <class T>
T* RequireOwn(GameObject& go, const char* what) {
  T* c = go.GetComponent<T>();
  if (!c) throw std::runtime_error(go.name() + " has no " + what);
  return c;
}

// The component on the object or anywhere below it.
template <class T>
T* FirstBelow(GameObject* go) {
  return go ? go->GetComponentInChildren<T>(true) : nullptr;
}

// Each component on the active descendants of `go` (not on `go` itself).
template <class T, class F>
void ForActiveDescendants(GameObject& go, F&& f) {
  // Starting from the children keeps the components of `go` out of the walk. Callers that want
  // those as well, such as SetObjectColor, handle them first in a loop of their own.
  for (engine::Transform* child : go.transform()->children())
    for (T* c : child->gameObject()->GetComponentsInChildren<T>()) f(*c);
}

// Runs `f` at once and turns a std::exception into a log line naming the member, so a failed
// widget call does not unwind into the script. Changes made before the throw stay, and exceptions
// of other types pass through.
template <class F>
void Guarded(const char* member, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("UITools.") + member + ": " + e.what());
  }
}

// Pushes `v` back inside [-half, half] when the box of half-size `boxHalf` sticks out; a value
// at 0 goes to the negative side.
float ClampInside(float v, float half, float boxHalf) {
  // Example with half 500 and boxHalf 100: v = 400 just touches the border and stays, while v =
  // 450 leaves only 50 and becomes 500 - 100 - 5 = 395. The 5 keeps a moved box slightly off the
  // border.
  if (half - std::fabs(v) >= boxHalf) return v;
  const float edge = half - boxHalf - 5;
  return v > 0 ? edge : -edge;
}

// A hexadecimal pair, white space around it allowed.
float HexPair(std::string_view text, std::size_t at) {
  // `at` must not lie beyond the end of the text, or substr throws; ParseColor checks the length
  // first. The trim lets " F" count as the single digit F, which gives 15.
  const std::string pair = engine::Trim(text.substr(at, 2));
  // Two blanks would otherwise pass the loop untouched and count as 0.
  if (pair.empty()) throw std::runtime_error("\"" + std::string(text) + "\" holds an empty colour pair");
  int value = 0;
  for (char c : pair) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) throw std::runtime_error("\"" + std::string(text) + "\" is no hexadecimal colour");
    // "8F" gives 8 * 16 + 15 = 143, which the return scales to about 0.56.
    value = value * 16 + digit;
  }
  return static_cast<float>(value) / 255.0f;
}

// The handler replaces whatever the object's listener (made on first use) had for the event.
template <class Event, class Handler>
void Bind(const char* member, GameObject* go, const std::string& sChildName, Event toolkit::UIEventListener::*event,
          Handler method) {
  // The pointer to member picks the event, so click, long press and drag share this code and
  // differ only in slot and handler type. Handlers of the other events on the same listener are
  // left alone.
  Guarded(member, [&] {
    GameObject* target = ChildOrSelf(go, sChildName);
    // An empty handler does not unbind: the call ends before the slot is cleared, so the previous
    // handler stays in place and no listener is made for it.
    if (!method || !target) return;
    Event& slot = toolkit::UIEventListener::Get(target)->*event;
    slot.Clear();
    slot += std::move(method);
  });
}

}  // namespace

Vector3 UITools::GetViewPos(const Vector3& pos) {
  engine::Camera* cam = UiEventCamera();
  // Without an event camera the result is a zero vector, which the caller cannot tell from a real
  // position at zero.
  return cam ? cam->WorldToViewportPoint(pos) : Vector3(0, 0, 0);
}

Vector3 UITools::GetScreenPosition(const Vector3& pos) {
  engine::Camera* cam = UiEventCamera();
  if (!cam) return {0, 0, 0};
  const Vector3 screen = cam->WorldToScreenPoint(pos);
  // The camera counts y from the bottom and callers count it from the top, hence the flip: at
  // height 720 a camera y of 200 is returned as 520. The z is the world z passed in, not the
  // camera's depth.
  return {screen.x, static_cast<float>(engine::Screen::height()) - screen.y, pos.z};
}

void UITools::SetScreenPosition(GameObject* go, const engine::Vector2& pos) {
  engine::Camera* cam = UiEventCamera();
  if (!go || !cam) return;
  engine::Transform* t = go->transform();
  // Reverses the flip of GetScreenPosition before going back to world space. The object's current
  // world z serves as the z of the screen point, since `pos` brings none.
  const Vector3 screen(pos.x, static_cast<float>(engine::Screen::height()) - pos.y, t->position().z);
  t->set_position(cam->ScreenToWorldPoint(screen));
}

Vector3 UITools::GetWorldPosition(const Vector3& pos) {
  // Uses the main camera rather than the UI's event camera, and passes `pos` on without the y flip
  // of the screen functions above.
  engine::Camera* cam = engine::Camera::main();
  return cam ? cam->ScreenToWorldPoint(pos) : Vector3(0, 0, 0);
}

Vector3 UITools::TransWorldToLocal(engine::Transform* localTrans, const Vector3& pos) {
  return localTrans ? localTrans->InverseTransformPoint(pos) : Vector3(0, 0, 0);
}

void UITools::TipsReposition(GameObject* pPanelObj, GameObject* pTargetObj, GameObject* pTipsObj, int32_t vDir) {
  Guarded("TipsReposition", [&] {
    auto* panel = FirstBelow<toolkit::UIPanel>(pPanelObj);
    auto* target = FirstBelow<UIWidget>(pTargetObj);
    auto* tips = FirstBelow<UIWidget>(pTipsObj);
    if (!panel) throw std::runtime_error("no panel in the panel object");
    // A null object yields no widget in FirstBelow, so past these checks the target and tips
    // objects can be dereferenced.
    if (!target || !tips) throw std::runtime_error("the target or the tips have no widget");
    // All the arithmetic from here on is in the panel's local space. The result is written as the
    // tips' local position, so it fits only where the tips' parent shares that space.
    Vector3 p = panel->transform()->InverseTransformPoint(pTargetObj->transform()->position());
    // Half of both widths plus 10 leaves a gap of 10 between two boxes pivoted at their centres: a
    // target 100 wide and tips 200 wide are placed 160 apart.
    const float besideX = static_cast<float>(target->width() + tips->width()) * 0.5f + 10;
    const float besideY = static_cast<float>(target->height() + tips->height()) * 0.5f + 10;
    // 1 puts the tips to the right, 2 above and 3 to the left; another value leaves them centred
    // on the target.
    switch (vDir) {
      case 1: p.x += besideX; break;
      case 2: p.y += besideY; break;
      case 3: p.x -= besideX; break;
      default: break;
    }
    const engine::Vector2 screen = GetUIScreenSize();
    // Clamping takes the panel's origin as the middle of the screen. It comes after the shift, so
    // near a border the tips may slide back over the target: with a UI width of 1280 and tips 200
    // wide, x = 600 becomes 640 - 100 - 5 = 535.
    p.x = ClampInside(p.x, screen.x * 0.5f, static_cast<float>(tips->width()) * 0.5f);
    p.y = ClampInside(p.y, screen.y * 0.5f, static_cast<float>(tips->height()) * 0.5f);
    pTipsObj->transform()->set_localPosition(p);
  });
}

void UITools::SetChildVisible(GameObject* go, const std::string& sChildName, bool bSetting) {
  // Not wrapped in Guarded: a missing child throws to the caller instead of being logged.
  RequireChild(go, sChildName)->SetActive(bSetting);
}

void UITools::SetChildTextNoChange(GameObject* go, const std::string& sChildName, const std::string& sText) {
  Guarded("SetChildTextNoChange", [&] {
    GameObject* target = ChildOrSelf(go, sChildName);
    // A missing child is passed over without a log entry, and so is a child without a label.
    if (!target) return;
    // Shown as it comes: not through the language lookup of the label's text.
    if (auto* label = target->GetComponent<UILabel>()) label->SetRawText(sText);
  });
}

std::string UITools::GetChildText(GameObject* go, const std::string& sChildName) {
  // `text` lives outside the guarded block so that a failure still returns an empty string. A
  // missing child gives that silently; a child without a label is logged as well.
  std::string text;
  Guarded("GetChildText", [&] {
    // Searches directly instead of through ChildOrSelf, so the rule that an empty name means `go`
    // is not applied here.
    GameObject* target = Instance()->FindGameObject(go, sChildName);
    if (!target) return;
    text = RequireOwn<UILabel>(*target, "label")->text();
  });
  return text;
}

void UITools::SetChildSprite(GameObject* go, const std::string& sChildName, const std::string& vSpriteName) {
  Guarded("SetChildSprite", [&] {
    RequireOwn<toolkit::UISprite>(*RequireChild(go, sChildName), "sprite")->set_spriteName(vSpriteName);
  });
}

void UITools::SetChildLabelColor(GameObject* go, const std::string& sChildName, const engine::Color& color) {
  Guarded("SetChildLabelColor",
          [&] { RequireOwn<UILabel>(*RequireChild(go, sChildName), "label")->set_color(color); });
}

void UITools::SetChildLabelColor(GameObject* go, const std::string& sChildName, std::string_view color) {
  // ParseColor does not fail on bad text but answers white, so an unreadable colour turns the
  // label white.
  SetChildLabelColor(go, sChildName, ParseColor(color));
}

void UITools::SetChildTextureColor(GameObject* go, const std::string& sChildName, const engine::Color& color) {
  Guarded("SetChildTextureColor", [&] {
    GameObject* target = RequireChild(go, sChildName);
    // Either component may be absent, and an object with both gets both coloured. Only a missing
    // child is reported.
    if (auto* texture = target->GetComponent<toolkit::UITexture>()) texture->set_color(color);
    if (auto* sprite = target->GetComponent<toolkit::UISprite>()) sprite->set_color(color);
  });
}

void UITools::SetAllChildLabelColor(GameObject* go, const std::string& color) {
  if (!go) return;
  Guarded("SetAllChildLabelColor", [&] {
    // Writes the colour into the text as markup and leaves the widget's colour alone: "[FF0000]"
    // and "Hi" give "[FF0000]Hi[-]". `color` has to bring its own brackets, and a second call
    // wraps the text once more.
    auto wrap = [&](UILabel& label) { label.set_text(color + label.text() + "[-]"); };
    for (UILabel* own : go->GetComponents<UILabel>()) wrap(*own);
    ForActiveDescendants<UILabel>(*go, wrap);
  });
}

void UITools::SetLabelColor(engine::Object* labelObj, const engine::Color& col) {
  Guarded("SetLabelColor", [&] {
    if (UILabel* label = LabelOf(labelObj)) label->set_color(col);
  });
}

void UITools::SetObjectColor(engine::Object* obj, const engine::Color& col) {
  Guarded("SetObjectColor", [&] {
    // Null and objects of another kind, such as a component, fail the cast and are ignored without
    // a log entry.
    auto* go = dynamic_cast<GameObject*>(obj);
    if (!go) return;
    for (UIWidget* own : go->GetComponents<UIWidget>()) own->set_color(col);
    ForActiveDescendants<UIWidget>(*go, [&](UIWidget& w) { w.set_color(col); });
  });
}

// Same walk as SetObjectColor, but widgets on the object itself keep their colour.
void UITools::SetChildColor(engine::Object* obj, const engine::Color& col) {
  Guarded("SetChildColor", [&] {
    auto* go = dynamic_cast<GameObject*>(obj);
    if (!go) return;
    ForActiveDescendants<UIWidget>(*go, [&](UIWidget& w) { w.set_color(col); });
  });
}

// Reads "RRGGBB" or "RRGGBBAA", with or without "#". "#FF8000" gives red 1, green 128/255 and blue
// 0 with alpha 1. Empty text, or text under six characters other than "0", gives white without a
// log entry; characters after the eighth are ignored.
engine::Color UITools::ParseColor(std::string_view text) {
  const engine::Color white(1, 1, 1, 1);
  if (text.empty()) return white;
  const std::string hex = engine::Replace(text, "#", "");
  // The lone "0" means opaque black and has to be caught before the length tests, which would make
  // it white.
  if (hex == "0") return {0, 0, 0, 1};
  try {
    engine::Color c = white;
    if (hex.size() >= 6) {
      c.r = HexPair(hex, 0);
      c.g = HexPair(hex, 2);
      c.b = HexPair(hex, 4);
    }
    if (hex.size() >= 8) c.a = HexPair(hex, 6);
    return c;
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("UITools.ParseColor: ") + e.what());
    // One bad pair discards the channels already read, so callers never get a half-parsed colour.
    return white;
  }
}

void UITools::BindClickEvent(GameObject* go, const std::string& sChildName, ClickHandler method) {
  Bind("BindClickEvent", go, sChildName, &toolkit::UIEventListener::onClick, std::move(method));
}

void UITools::BindLongPressEvent(GameObject* go, const std::string& sChildName, LongPressHandler method) {
  Bind("BindLongPressEvent", go, sChildName, &toolkit::UIEventListener::onLongPress, std::move(method));
}

void UITools::BindDragEvent(GameObject* go, const std::string& sChildName, DragHandler method) {
  Bind("BindDragEvent", go, sChildName, &toolkit::UIEventListener::onDrag, std::move(method));
}

namespace {

// A colour the script passes as a colour value or as a colour text.
engine::Color ColourArgument(const engine::Variant& v) {
  // Anything but a string or a colour throws, so a wrong argument is not silently taken as white.
  if (v.kind() == engine::VariantKind::String) return UITools::ParseColor(*v.As<std::string>());
  if (const auto* c = v.As<engine::Color>()) return *c;
  throw engine::ReflectError("expected a colour or a colour text");
}

}  // namespace

void RegisterWidgetTools() {
  using T = UITools;
  using Go = engine::GameObject;
  // The tools are static, so each lambda takes the facade instance only to fit the reflected call
  // and ignores it.
  engine::Reflect<UITools>()
      .Method("GetViewPos", [](T&, Vector3 pos) { return T::GetViewPos(pos); })
      .Method("GetScreenPosition", [](T&, Vector3 pos) { return T::GetScreenPosition(pos); })
      .Method("SetScreenPosition", [](T&, Go* go, engine::Vector2 pos) { T::SetScreenPosition(go, pos); })
      .Method("GetWorldPosition", [](T&, Vector3 pos) { return T::GetWorldPosition(pos); })
      .Method("TransWorldToLocal", [](T&, engine::Transform* t, Vector3 pos) { return T::TransWorldToLocal(t, pos); })
      .Method("TipsReposition",
              [](T&, Go* panel, Go* target, Go* tips, int32_t dir) { T::TipsReposition(panel, target, tips, dir); })
      .Method("SetChildVisible", [](T&, Go* go, std::string child, bool on) { T::SetChildVisible(go, child, on); })
      .Method("SetChildTextNoChange",
              [](T&, Go* go, std::string child, std::string text) { T::SetChildTextNoChange(go, child, text); })
      .Method("GetChildText", [](T&, Go* go, std::string child) { return T::GetChildText(go, child); })
      .Method("SetChildSprite",
              [](T&, Go* go, std::string child, std::string sprite) { T::SetChildSprite(go, child, sprite); })
      .Method("SetChildLabelColor",
              [](T&, Go* go, std::string child, engine::Variant color) {
                // One script name covers both C++ overloads. The argument is converted before
                // SetChildLabelColor enters Guarded, so a wrong kind raises a ReflectError instead
                // of a log entry.
                T::SetChildLabelColor(go, child, ColourArgument(color));
              })
      .Method("SetChildTextureColor",
              [](T&, Go* go, std::string child, engine::Color color) { T::SetChildTextureColor(go, child, color); })
      .Method("SetAllChildLabelColor", [](T&, Go* go, std::string color) { T::SetAllChildLabelColor(go, color); })
      .Method("SetLabelColor", [](T&, engine::Object* obj, engine::Color col) { T::SetLabelColor(obj, col); })
      .Method("SetObjectColor", [](T&, engine::Object* obj, engine::Color col) { T::SetObjectColor(obj, col); })
      .Method("SetChildColor", [](T&, engine::Object* obj, engine::Color col) { T::SetChildColor(obj, col); })
      .Method("ParseColor", [](T&, std::string text) { return T::ParseColor(text); })
      .Method("BindClickEvent", [](T&, Go* go, std::string child,
                                   T::ClickHandler method) { T::BindClickEvent(go, child, std::move(method)); })
      .Method("BindLongPressEvent", [](T&, Go* go, std::string child, T::LongPressHandler method) {
        T::BindLongPressEvent(go, child, std::move(method));
      })
      .Method("BindDragEvent", [](T&, Go* go, std::string child,
                                  T::DragHandler method) { T::BindDragEvent(go, child, std::move(method)); });
}
