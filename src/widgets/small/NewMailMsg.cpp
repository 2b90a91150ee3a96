/*
 * Shows, hides and flickers the new-mail icon through its sprite's alpha and name. Start registers
 * the instance and prepares the sprite; scripts then flip isShowMsg, which Update reads every
 * frame, so a switch takes effect at the next Update.
 */
#include "widgets/small/NewMailMsg.h"

#include "engine/core/Delegate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "toolkit/UIEventListener.h"
#include "toolkit/UISprite.h"

void NewMailMsg::MailOnClick(engine::GameObject*) {}

void NewMailMsg::Start() {
  Instance = this;
  mail = gameObject();
  toolkit::UISprite* sprite = gameObject()->GetComponent<toolkit::UISprite>();
  if (!sprite) sprite = gameObject()->AddComponent<toolkit::UISprite>();
  sp_mail = sprite;
  // Transparent from the start, before the first Update has looked at the flag.
  sprite->set_alpha(0);
  toolkit::UIEventListener::Get(gameObject())->onClick +=
      engine::Delegate<void(engine::GameObject*)>::Member(this, &NewMailMsg::MailOnClick);
}

void NewMailMsg::Update() {
  toolkit::UISprite* sprite = sp_mail.get();
  if (!sprite) return;
  if (!isShowMsg) {
    // The object stays active, since Update has to keep running to notice the flag. totalTime is
    // kept, so a later showing resumes the interrupted interval.
    sprite->set_alpha(0);
    return;
  }
  sprite->set_alpha(1);
  totalTime += engine::Time::deltaTime();
  if (totalTime >= flickerTime) {
    sprite->set_spriteName(sprite->spriteName() == "mail" ? "mail0" : "mail");
    // The overshoot is dropped: at 0.5 seconds and frames of 0.2, the name switches on the third
    // frame, at 0.6, and counting restarts from 0.
    totalTime = 0;
  }
}

void ReflectNewMailMsg() {
  using T = NewMailMsg;
  engine::Reflect<T>()
      .StaticProp("Instance", [] { return T::Instance.get(); }, [](T* m) { T::Instance = m; })
      .Field("flickerTime", &T::flickerTime, engine::Serialized)
      .Method("isShowNewMailMsg", &T::isShowNewMailMsg)
      .Method("MailOnClick", &T::MailOnClick);
}
