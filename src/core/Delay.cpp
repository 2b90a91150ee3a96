#include "core/Delay.h"

#include "core/CoreHostTypes.h"
#include "engine/core/GameObject.h"

void Delay::Init() {
  // The delayed call finds DelayFunc by its declared name, also before any Lua host has bound.
  RegisterCoreHostTypes();
  gameObject()->SetActive(false);
  CancelInvoke("DelayFunc");
  Invoke("DelayFunc", delayTime);
}

void Delay::DelayFunc() { gameObject()->SetActive(true); }
