#include "core/Delay.h"

#include "core/CoreModule.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

void Delay::Init() {
  // The delayed call finds DelayFunc by its declared name (the core module declares it).
  gameObject()->SetActive(false);
  CancelInvoke("DelayFunc");
  Invoke("DelayFunc", delayTime);
}

void Delay::DelayFunc() { gameObject()->SetActive(true); }

void ReflectDelay() {
  engine::Reflect<Delay>()
      .Field("delayTime", &Delay::delayTime)
      .Method("Init", &Delay::Init)
      .Method("DelayFunc", &Delay::DelayFunc);
}
