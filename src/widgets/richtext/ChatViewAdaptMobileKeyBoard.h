#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class Transform;
}
namespace toolkit {
class UIInput;
}

// Lifts a chat view while its input has the focus, by the height the phone's soft keyboard
// covers, measured each frame through the Java bridge and converted into UI units.
class ChatViewAdaptMobileKeyBoard : public engine::Behaviour {
  MM_OBJECT(ChatViewAdaptMobileKeyBoard, engine::Behaviour)
 public:
  engine::Ref<toolkit::UIInput> _inputField;
  engine::Ref<engine::Transform> moveTransfrom;
  engine::Vector3 originPos{0, 0, 0};
  float RESOULUTION_HEIGHT = 750;
  float currentOffset = 0;

  static ChatViewAdaptMobileKeyBoard* Create(engine::Transform* attachRoot, toolkit::UIInput* inputField);
  // The covered height in pixels: the screen's height less the visible frame's.
  int AndroidGetKeyBoardHeight();
  int IOSGetKeyboradHeight() { return 0; }

  void Start() override;
  void Update() override;
  void OnApplicationFocus(bool focus) override;

 private:
  void Restore();
};

void ReflectChatViewAdaptMobileKeyBoard();
