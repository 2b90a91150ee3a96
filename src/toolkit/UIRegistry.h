#pragma once

#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioListener;
class GameObject;
class Transform;
}

namespace toolkit {

class UIPanel;
class UIRoot;
class UIEventCamera;

// The toolkit state of one engine run: panels in order, roots, event cameras, the selection.
// A hidden engine object, so it ends with its engine; made on first use, when it also joins the
// engine's post-late hook (panel updates and the render-queue pass) and its screen-size event.
class UIRegistry : public engine::Object {
  MM_OBJECT(UIRegistry, engine::Object)
 public:
  UIRegistry() : engine::Object("UIRegistry") {}

  static UIRegistry& Get();
  static UIRegistry* Find();

  // Panels by depth, then instance id.
  const std::vector<engine::Ref<UIPanel>>& panels() const { return panels_; }
  void AddPanel(UIPanel* p);
  void RemovePanel(UIPanel* p);
  void SortPanels();

  std::vector<engine::Ref<UIRoot>> roots;          // creation order
  std::vector<engine::Ref<UIEventCamera>> eventCameras;  // creation order
  // The camera through which the UI handled its most recent input event (kept after the event,
  // unlike UIEventCamera::currentCamera); null before the first.
  engine::Ref<UIEventCamera> lastEventCamera;

  engine::Ref<engine::GameObject> selectedObject;
  engine::Ref<engine::GameObject> hoveredObject;
  engine::Ref<engine::Object> inputSelection;  // the text field being edited
  // Where dragged items move while they follow a touch (the enabled UIDragDropRoot).
  engine::Ref<engine::Transform> dragDropRoot;

  bool listensToFonts = false;

  // The event camera's global long-press listener (UIEventCamera.onLongPress).
  engine::Delegate<void(engine::GameObject*, bool)> onLongPress;

  // UI sounds: the listener they play through and the repeat guard's last clip and time.
  engine::Ref<engine::AudioListener> soundListener;
  std::string lastSoundClip;
  float lastSoundTime = -1;

  // Raised when the screen changes size.
  engine::Event<> onScreenResize;

  // Every panel updates itself, then the render-queue pass runs.
  void LateUpdatePanels();
  int frame() const { return frame_; }

 private:
  std::vector<engine::Ref<UIPanel>> panels_;
  int frame_ = 0;
};

}  // namespace toolkit
