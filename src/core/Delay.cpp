#include "core/Delay.h"

#include "engine/core/GameObject.h"

void Delay::Init() {
  // The delayed call finds DelayFunc by its declared name (the core module declares it).
  gameObject()->SetActive(false);
  CancelInvoke("DelayFunc");
  Invoke("DelayFunc", delayTime);
}

void Delay::DelayFunc() { gameObject()->SetActive(true); }
