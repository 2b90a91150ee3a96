#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"

namespace engine {
class GameObject;
}
namespace toolkit {
class UISprite;
}

// The new-mail icon: hidden (alpha 0) until the scripts switch it on, then shown and flickering
// between the sprites "mail" and "mail0" every flickerTime seconds of game time. The last one
// that reached its first frame is the run's Instance.
class NewMailMsg : public engine::Behaviour {
  MM_OBJECT(NewMailMsg, engine::Behaviour)
 public:
  NewMailMsg() = default;

  static inline engine::PerEngine<engine::Ref<NewMailMsg>> Instance;
  engine::Ref<engine::GameObject> mail;
  float flickerTime = 0.5f;
  float totalTime = 0;
  bool isShowMsg = false;
  engine::Ref<toolkit::UISprite> sp_mail;

  void isShowNewMailMsg(bool isShow) { isShowMsg = isShow; }
  // The icon's click handler; a click changes nothing.
  void MailOnClick(engine::GameObject* go);

  void Start() override;
  void Update() override;
};

void ReflectNewMailMsg();
