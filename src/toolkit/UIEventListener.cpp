/*
 * Receives the UI messages sent to a game object and passes each to the matching delegate list,
 * with the object itself as the first argument. The plain receivers go through Raise, which skips
 * an empty list and runs the handlers under Guarded, so that an exception is reported here and
 * does not travel back into the sender. Clicks, drag-overs and long presses add conditions of
 * their own before or after that step. ReflectUIEventListener at the end opens the same lists and
 * receivers to templates and scripts.
 */
#include "toolkit/UIEventListener.h"

#include <exception>

#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"
#include "toolkit/ToolkitPorts.h"
#include "toolkit/ToolkitTypes.h"
#include "toolkit/UIWidget.h"

namespace toolkit {

using engine::GameObject;

UIEventListener* UIEventListener::Get(GameObject* go) {
  if (!go) return nullptr;
  // An existing listener is reused, so handlers that other callers attached stay in place and
  // repeated calls don't stack up components.
  if (auto* l = go->GetComponent<UIEventListener>()) return l;
  return go->AddComponent<UIEventListener>();
}

bool UIEventListener::isColliderEnabled() const {
  // An object without a collider counts as disabled, so it gets neither clicks nor long presses
  // through this listener.
  const auto* c = gameObject()->GetComponent<engine::Collider>();
  return c && c->enabled();
}

// The work runs as one unit: a throw skips whatever was left of it, and the false result lets the
// caller drop its follow-up steps. The second catch takes thrown values that don't derive from
// std::exception and so carry no message to report.
template <class F>
bool UIEventListener::Guarded(F&& work) {
  try {
    work();
    return true;
  } catch (const std::exception& e) {
    ToolkitPorts::HandlerErrors().Report(std::string("UIEventListener: ") + e.what());
  } catch (...) {
    ToolkitPorts::HandlerErrors().Report("UIEventListener: a handler failed");
  }
  return false;
}

// One template serves every event type: Raise(onHover, true) calls the onHover handlers with the
// object and true. Guarded's result is ignored because nothing follows the handlers here.
template <class E, class... A>
void UIEventListener::Raise(const E& event, A... args) {
  if (event.Count() == 0) return;
  Guarded([&] { event.Invoke(gameObject(), args...); });
}

void UIEventListener::OnSubmit() { Raise(onSubmit); }
void UIEventListener::OnClick() {
  // With no click handler attached the method ends here, so such a click isn't counted, doesn't
  // reach the guide and leaves the widget's guard as it was.
  if (!isColliderEnabled() || onClick.Count() == 0) return;
  UIWidget* widget = gameObject()->GetComponent<UIWidget>();
  // Only a widget carries a click guard; an object without one takes each click, however quickly
  // they follow.
  if (widget && !widget->bCanClick) return;
  // Counted before the handlers run, so a click whose handler throws is included.
  ++clickCount_;
  GameObject* go = gameObject();
  // Handlers can run arbitrary code, including code that destroys the widget. The widget is
  // therefore held through a Ref and looked up again afterwards, not used through the raw pointer.
  const engine::Ref<UIWidget> guarded(widget);
  // The guide hears the click after the delegates; a failure of either skips the rest.
  if (!Guarded([&] {
        onClick.Invoke(go);
        ToolkitPorts::ListenerGuide().OnClick(go);
      }))
    return;
  // Reached only when both the delegates and the guide finished. After a failure the guard isn't
  // closed, so the next click can go through at once.
  if (UIWidget* w = guarded.get()) w->setDisableTime(kClickGuardSeconds);
}
void UIEventListener::OnDoubleClick() { Raise(onDoubleClick); }
void UIEventListener::OnHover(bool isOver) { Raise(onHover, isOver); }
void UIEventListener::OnPress(bool isPressed) { Raise(onPress, isPressed); }
void UIEventListener::OnSelect(bool selected) { Raise(onSelect, selected); }
void UIEventListener::OnScroll(float delta) { Raise(onScroll, delta); }
void UIEventListener::OnDragStart() { Raise(onDragStart); }
void UIEventListener::OnDrag(engine::Vector2 delta) { Raise(onDrag, delta); }
void UIEventListener::OnDragOver(GameObject* dragged) {
  GameObject* go = gameObject();
  // Only a handler that throws returns here. With the collider disabled or the list empty, the &&
  // chain stops early and control goes on to the guide call.
  if (isColliderEnabled() && onDragOver.Count() > 0 && !Guarded([&] { onDragOver.Invoke(go, dragged); })) return;
  // The guide hears every drag-over, whatever the collider and delegates.
  Guarded([&] { ToolkitPorts::ListenerGuide().OnDragOver(go); });
}
void UIEventListener::OnDragOut(GameObject* dragged) { Raise(onDragOut, dragged); }
void UIEventListener::OnDragEnd() { Raise(onDragEnd); }
void UIEventListener::OnDrop(GameObject* dragged) { Raise(onDrop, dragged); }
void UIEventListener::OnKey(engine::KeyCode key) { Raise(onKey, key); }
void UIEventListener::OnTooltip(bool show) { Raise(onTooltip, show); }
void UIEventListener::OnLongPress(bool pressed) {
  // The collider test covers both values, so the closing false is dropped as well if the collider
  // was disabled during the hold.
  if (isColliderEnabled()) Raise(onLongPress, pressed);
}

// The members templates, messages and scripts reach.
void ReflectUIEventListener() {
  using engine::Reflect;
  using L = UIEventListener;
  using Go = engine::GameObject;
  // The getters of the handler properties return a new empty delegate, so reading one doesn't give
  // the handlers in use. The onSubmit, onScroll, onKey, onDragOver and onDragOut lists have no
  // property here; only their receiver methods are registered.
  Reflect<L>()
      .Static("Get", [](Go* go) { return L::Get(go); })
      .Field("parameter", &L::parameter, engine::LuaRead | engine::LuaWrite)
      // Assigning a handler replaces the list.
      .Prop("onClick", [](L&) { return engine::Delegate<void(Go*)>(); }, [](L& l, engine::Delegate<void(Go*)> d) {
        // The list must be cleared first because += appends. With handlers A and B attached,
        // assigning C leaves just C, while AddClick with C would leave A, B and C.
        l.onClick.Clear();
        l.onClick += std::move(d);
      })
      .Prop("onDoubleClick", [](L&) { return engine::Delegate<void(Go*)>(); }, [](L& l, engine::Delegate<void(Go*)> d) {
        l.onDoubleClick.Clear();
        l.onDoubleClick += std::move(d);
      })
      .Prop("onDragStart", [](L&) { return engine::Delegate<void(Go*)>(); }, [](L& l, engine::Delegate<void(Go*)> d) {
        l.onDragStart.Clear();
        l.onDragStart += std::move(d);
      })
      .Prop("onDragEnd", [](L&) { return engine::Delegate<void(Go*)>(); }, [](L& l, engine::Delegate<void(Go*)> d) {
        l.onDragEnd.Clear();
        l.onDragEnd += std::move(d);
      })
      .Prop("onPress", [](L&) { return engine::Delegate<void(Go*, bool)>(); },
            [](L& l, engine::Delegate<void(Go*, bool)> d) {
              l.onPress.Clear();
              l.onPress += std::move(d);
            })
      .Prop("onHover", [](L&) { return engine::Delegate<void(Go*, bool)>(); },
            [](L& l, engine::Delegate<void(Go*, bool)> d) {
              l.onHover.Clear();
              l.onHover += std::move(d);
            })
      .Prop("onSelect", [](L&) { return engine::Delegate<void(Go*, bool)>(); },
            [](L& l, engine::Delegate<void(Go*, bool)> d) {
              l.onSelect.Clear();
              l.onSelect += std::move(d);
            })
      .Prop("onLongPress", [](L&) { return engine::Delegate<void(Go*, bool)>(); },
            [](L& l, engine::Delegate<void(Go*, bool)> d) {
              l.onLongPress.Clear();
              l.onLongPress += std::move(d);
            })
      .Prop("onTooltip", [](L&) { return engine::Delegate<void(Go*, bool)>(); },
            [](L& l, engine::Delegate<void(Go*, bool)> d) {
              l.onTooltip.Clear();
              l.onTooltip += std::move(d);
            })
      .Prop("onDrag", [](L&) { return engine::Delegate<void(Go*, engine::Vector2)>(); },
            [](L& l, engine::Delegate<void(Go*, engine::Vector2)> d) {
              l.onDrag.Clear();
              l.onDrag += std::move(d);
            })
      .Prop("onDrop", [](L&) { return engine::Delegate<void(Go*, Go*)>(); },
            [](L& l, engine::Delegate<void(Go*, Go*)> d) {
              l.onDrop.Clear();
              l.onDrop += std::move(d);
            })
      .Method("AddClick", [](L& l, engine::Delegate<void(Go*)> d) { l.onClick += std::move(d); })
      .Method("RemoveClick", [](L& l, engine::Delegate<void(Go*)> d) { l.onClick -= d; })
      .Method("OnSubmit", &L::OnSubmit)
      .Method("OnClick", &L::OnClick)
      .Method("OnDoubleClick", &L::OnDoubleClick)
      .Method("OnHover", &L::OnHover)
      .Method("OnPress", &L::OnPress)
      .Method("OnSelect", &L::OnSelect)
      .Method("OnScroll", &L::OnScroll)
      .Method("OnDragStart", &L::OnDragStart)
      .Method("OnDrag", &L::OnDrag)
      .Method("OnDragOver", &L::OnDragOver)
      .Method("OnDragOut", &L::OnDragOut)
      .Method("OnDragEnd", &L::OnDragEnd)
      .Method("OnDrop", &L::OnDrop)
      .Method("OnKey", &L::OnKey)
      .Method("OnTooltip", &L::OnTooltip)
      .Method("OnLongPress", &L::OnLongPress);
}

}  // namespace toolkit
