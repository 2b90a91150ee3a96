#include "toolkit/UIEventListener.h"

#include <exception>

#include "toolkit/ToolkitPorts.h"

namespace toolkit {

using engine::GameObject;

UIEventListener* UIEventListener::Get(GameObject* go) {
  if (!go) return nullptr;
  if (auto* l = go->GetComponent<UIEventListener>()) return l;
  return go->AddComponent<UIEventListener>();
}

template <class E, class... A>
void UIEventListener::Raise(const E& event, A... args) {
  if (event.Count() == 0) return;
  try {
    event.Invoke(gameObject(), args...);
  } catch (const std::exception& e) {
    ToolkitPorts::HandlerErrors().Report(std::string("UIEventListener: ") + e.what());
  } catch (...) {
    ToolkitPorts::HandlerErrors().Report("UIEventListener: a handler failed");
  }
}

void UIEventListener::OnSubmit() { Raise(onSubmit); }
void UIEventListener::OnClick() {
  ++clickCount_;
  ToolkitPorts::ListenerGuide().OnClick(gameObject());
  Raise(onClick);
}
void UIEventListener::OnDoubleClick() { Raise(onDoubleClick); }
void UIEventListener::OnHover(bool isOver) { Raise(onHover, isOver); }
void UIEventListener::OnPress(bool isPressed) { Raise(onPress, isPressed); }
void UIEventListener::OnSelect(bool selected) { Raise(onSelect, selected); }
void UIEventListener::OnScroll(float delta) { Raise(onScroll, delta); }
void UIEventListener::OnDragStart() { Raise(onDragStart); }
void UIEventListener::OnDrag(engine::Vector2 delta) { Raise(onDrag, delta); }
void UIEventListener::OnDragOver(GameObject* dragged) {
  ToolkitPorts::ListenerGuide().OnDragOver(gameObject(), dragged);
  Raise(onDragOver, dragged);
}
void UIEventListener::OnDragOut(GameObject* dragged) { Raise(onDragOut, dragged); }
void UIEventListener::OnDragEnd() { Raise(onDragEnd); }
void UIEventListener::OnDrop(GameObject* dragged) { Raise(onDrop, dragged); }
void UIEventListener::OnKey(engine::KeyCode key) { Raise(onKey, key); }
void UIEventListener::OnTooltip(bool show) { Raise(onTooltip, show); }

}  // namespace toolkit
