#pragma once

#include "engine/math/Vector2.h"

// Pending stand-ins of the gameplay: services of subsystems not built yet. Each engine holds one
// slot per stand-in; tests install fakes, null puts the stand-in back.

// Pending control (SegChecker): the main-player controller's scene-click ray onto the
// dungeon gears. The stand-in steps once a frame: a tap of the engine's first touch (released
// within 0.3 s of its press, not over a widget) casts a ray from the main camera through the tap,
// 1000 units against the Player, Monster and Npc layers, and clicks the gear whose collider it
// hits first.
class IGearClickRay {
 public:
  static constexpr float kClickSeconds = 0.3f;
  static constexpr float kRayLength = 1000.0f;

  virtual ~IGearClickRay() = default;
  virtual void Step();
  // The ray through a screen point (pixels from the bottom left); true when it clicked a gear.
  static bool ClickAt(engine::Vector2 screen);

 private:
  bool pressed_ = false;
  float pressedAt_ = 0;
};

class GameplayPending {
 public:
  static IGearClickRay& GearClicks();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetGearClicks(IGearClickRay* s);
};
