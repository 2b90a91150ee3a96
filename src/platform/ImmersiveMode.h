#pragma once

#include "engine/core/Behaviour.h"

// Keeps Android's system bars hidden: on its first frame and again whenever the app gets the
// focus back it asks the activity's window to go immersive. On other platforms it does nothing
// (there are no system bars to hide).
class ImmersiveMode : public engine::Behaviour {
  MM_OBJECT(ImmersiveMode, engine::Behaviour)
 public:
  // View flags: immersive sticky, full screen, hidden navigation, laid out behind both bars.
  static constexpr int32_t kImmersiveFlags = 0x1706;

  void Start() override { HideSystemBars(); }
  void OnApplicationFocus(bool hasFocus) override {
    if (hasFocus) HideSystemBars();
  }

 private:
  void HideSystemBars();
};
