#pragma once

#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"

// The editors' free camera: W/S along the view flattened onto the ground, D/A along its right,
// the wheel along the view, a right-button drag turning it and F1 turning it straight down.
namespace editors {

// The keys held this frame as a move along `forward` (W, S) and `right` (D, A); keys add up.
engine::Vector3 KeyMove(engine::Vector3 forward, engine::Vector3 right);

struct FreeCameraSpeeds {
  float move = 50;      // units per second for the movement keys
  float rotation = 0.3f;  // degrees per pixel of right-button drag
  float scale = 2000;   // wheel travel, units per wheel unit per second
};

// The view angles a camera's owner keeps between frames: the current yaw and pitch, and those and
// the mouse position at the last right-button press.
struct FreeCameraAngles {
  float& yaw;
  float& pitch;
  float& startYaw;
  float& startPitch;
  engine::Vector3& clickPos;
};

// One frame of the free camera. The camera turns only while the right button is held (pitch at
// most 90, no lower limit) or on F1, so the first drag starts from the kept angles.
void StepFreeCamera(engine::Transform& cam, FreeCameraSpeeds speeds, FreeCameraAngles angles);

}  // namespace editors
