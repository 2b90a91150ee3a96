#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Variant.h"
#include "engine/input/KeyCode.h"
#include "engine/math/Vector2.h"

namespace toolkit {

// Hands an object's UI events to delegates. Each event is a list; assigning through the
// set_ members replaces the list with one handler. A click reaches the delegates only while the
// object's collider is enabled and its widget's click guard is open; a handled click tells the
// guide and closes the guard for 0.3 s, so a button fires at most once in that time.
class UIEventListener : public engine::Behaviour {
  MM_OBJECT(UIEventListener, engine::Behaviour)
 public:
  using GoEvent = engine::Event<engine::GameObject*>;
  using BoolEvent = engine::Event<engine::GameObject*, bool>;
  using FloatEvent = engine::Event<engine::GameObject*, float>;
  using VectorEvent = engine::Event<engine::GameObject*, engine::Vector2>;
  using ObjectEvent = engine::Event<engine::GameObject*, engine::GameObject*>;
  using KeyEvent = engine::Event<engine::GameObject*, engine::KeyCode>;

  UIEventListener() = default;

  // The object's listener, added when it has none; null for a null object.
  static UIEventListener* Get(engine::GameObject* go);

  engine::Variant parameter;
  GoEvent onSubmit, onClick, onDoubleClick, onDragStart, onDragEnd;
  BoolEvent onHover, onPress, onSelect, onTooltip;
  // A press held long began (true) or the held press ended (false).
  BoolEvent onLongPress;
  FloatEvent onScroll;
  VectorEvent onDrag;
  ObjectEvent onDragOver, onDragOut, onDrop;
  KeyEvent onKey;

  // The message receivers the event camera calls.
  void OnSubmit();
  void OnClick();
  void OnDoubleClick();
  void OnHover(bool isOver);
  void OnPress(bool isPressed);
  void OnSelect(bool selected);
  void OnScroll(float delta);
  void OnDragStart();
  void OnDrag(engine::Vector2 delta);
  void OnDragOver(engine::GameObject* dragged);
  void OnDragOut(engine::GameObject* dragged);
  void OnDragEnd();
  void OnDrop(engine::GameObject* dragged);
  void OnKey(engine::KeyCode key);
  void OnTooltip(bool show);
  void OnLongPress(bool pressed);

  // Seconds a handled click keeps the widget's click guard closed.
  static constexpr float kClickGuardSeconds = 0.3f;

  // Clicks that reached the click delegates.
  int clickCount() const { return clickCount_; }

 private:
  // The object has a collider and it is enabled.
  bool isColliderEnabled() const;
  // Runs one handler's work guarded: a throw (from a delegate or from the guide's call into the
  // scripts) is reported and ends that handler; false then.
  template <class F>
  bool Guarded(F&& work);
  template <class E, class... A>
  void Raise(const E& event, A... args);
  int clickCount_ = 0;
};

}  // namespace toolkit
