#pragma once

#include <functional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {
class Camera;
}

namespace toolkit {

// Turns the frame's touches and mouse into widget events: a hit test through the camera on
// the same object, then "OnPress", "OnSelect", "OnDragStart", "OnDrag", "OnDragOver",
// "OnDragOut", "OnDragEnd", "OnDrop", "OnClick", "OnDoubleClick", "OnHover", "OnScroll",
// "OnTooltip" and "OnLongPress" sent to the components of the objects concerned. A press held
// still on its object for longer than tooltipDelay is a long press: its click is cancelled and
// "OnLongPress"(true) comes once; every end of a press then sends "OnLongPress"(false).
class UIEventCamera : public engine::Behaviour {
  MM_OBJECT(UIEventCamera, engine::Behaviour)
 public:
  enum class EventType { World_3D = 0, UI_3D = 1, World_2D = 2, UI_2D = 3 };
  enum class ControlScheme { Mouse = 0, Touch = 1, Controller = 2 };

  // One pointer: a finger or a mouse button.
  struct MouseOrTouch {
    int id = 0;
    engine::Vector2 pos, lastPos, delta, totalDelta;
    engine::Ref<engine::GameObject> current, pressed, dragged, last;
    bool dragStarted = false;
    // A release over the pressed object still clicks: set by the press, cleared once the pointer
    // moved past the click threshold or by CancelClick.
    bool clickPending = false;
    bool touchBegan = false;
    float pressTime = 0, clickTime = -1000;
    engine::Ref<engine::GameObject> lastClicked;
    bool active = false;

    // No click follows this press (a long press or a drag that began without moving took it).
    void CancelClick() { clickPending = false; }
  };

  UIEventCamera() = default;

  EventType eventType = EventType::UI_3D;
  int eventReceiverMask = -1;
  bool useMouse = true;
  bool useTouch = true;
  bool useKeyboard = true;
  bool useController = true;
  bool allowMultiTouch = true;
  float mouseDragThreshold = 4;
  float mouseClickThreshold = 10;
  float touchDragThreshold = 40;
  float touchClickThreshold = 40;
  float tooltipDelay = 1;
  bool longPressTooltip = false;
  float rangeDistance = -1;  // -1: the camera's far plane

  engine::Camera* cachedCamera() const;

  // The object under a screen point: the hit with the highest depth for UI event types, the
  // nearest for world ones; null when nothing is hit.
  engine::GameObject* Raycast(engine::Vector2 screenPos) const;
  // The same over every event camera, highest camera depth first.
  static engine::GameObject* RaycastAll(engine::Vector2 screenPos);

  // During an event: the camera, pointer and scheme that raised it.
  static UIEventCamera* currentCamera;
  static MouseOrTouch* currentTouch;
  static int currentTouchID;
  static ControlScheme currentScheme;
  static engine::Vector2 lastEventPosition;
  static engine::GameObject* hoveredObject();
  static engine::GameObject* selectedObject();
  static void set_selectedObject(engine::GameObject* go);
  static bool isDragging;
  static bool IsPressed(const engine::GameObject* go);
  static std::vector<UIEventCamera*> list();
  // The held pointer with this id (a finger id, or -1 - button for the mouse) of the camera
  // that reads the input; null when it is not held.
  static MouseOrTouch* FindTouch(int id);

  // Global listeners, told of every event before the object is.
  static std::function<void(engine::GameObject*)> onClick;
  static std::function<void(engine::GameObject*, bool)> onPress;
  static std::function<void(engine::GameObject*, engine::Vector2)> onDrag;
  static std::function<void(engine::GameObject*)> onDragStart;
  static std::function<void(engine::GameObject*)> onDragEnd;
  // Told of every long press (true) and every end of a press (false); scripts assign it. Kept
  // per engine run.
  using LongPressDelegate = engine::Delegate<void(engine::GameObject*, bool)>;
  static LongPressDelegate onLongPress();
  static void set_onLongPress(LongPressDelegate d);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void ProcessTouches();
  void ProcessMouse();
  void ProcessPress(MouseOrTouch& t, bool pressed, bool released, float dragThreshold, float clickThreshold);
  // Sends the long press of a held pointer once it has been held still past tooltipDelay.
  void CheckLongPress(MouseOrTouch& t);
  static void NotifyLongPress(engine::GameObject* go, bool pressed);
  MouseOrTouch& TouchFor(int id);
  // Tooltips: one at a time, shown once its object has been rested on for tooltipDelay.
  void ArmTooltip(engine::GameObject* go, int pointer);
  void HideTooltip();
  void UpdateTooltip();
  static void Notify(engine::GameObject* go, const char* message, const engine::Variant& arg = {});

  std::vector<MouseOrTouch> touches_;
  MouseOrTouch mouse_[3];
  engine::Ref<engine::GameObject> hover_;
  engine::Vector2 lastMousePos_{-1, -1};
  engine::Ref<engine::GameObject> tooltipTarget_, tooltipShown_;
  int tooltipPointer_ = -1000;  // the pointer the tooltip waits on: the resting mouse or a held one
  double tooltipDue_ = 0;
};

}  // namespace toolkit
