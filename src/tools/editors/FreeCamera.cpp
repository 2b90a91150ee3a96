/*
 * Moves and turns an editor camera by one frame of input. StepFreeCamera moves first, along the
 * orientation the camera came in with, and turns afterwards; the angles are references to the
 * caller's fields, so a drag carries on from call to call.
 */
#include "tools/editors/FreeCamera.h"

#include <algorithm>

#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"

using engine::Input;
using engine::KeyCode;
using engine::Quaternion;
using engine::Vector3;

namespace editors {
namespace {

constexpr int kRight = 1;
constexpr float kFlatForwardMin = 0.0001f;
constexpr float kPitchMax = 90;

}  // namespace

Vector3 KeyMove(Vector3 forward, Vector3 right) {
  Vector3 move;
  if (Input::GetKey(KeyCode::W)) move += forward;
  if (Input::GetKey(KeyCode::S)) move -= forward;
  if (Input::GetKey(KeyCode::D)) move += right;
  if (Input::GetKey(KeyCode::A)) move -= right;
  return move;
}

void StepFreeCamera(engine::Transform& cam, FreeCameraSpeeds speeds, FreeCameraAngles angles) {
  const float dt = engine::Time::deltaTime();
  Vector3 f = cam.forward();
  f.y = 0;
  // A flattened forward shorter than 0.01 (0.0001 squared) has no usable heading, while up then
  // lies nearly along the ground.
  if (f.sqrMagnitude() < kFlatForwardMin) f = cam.up();  // looking straight down or up
  f = f.normalized();
  Vector3 p = cam.position() + KeyMove(f, cam.right()) * (speeds.move * dt);
  p += cam.forward() * (Input::GetAxis("Mouse ScrollWheel") * speeds.scale * dt);
  cam.set_position(p);

  if (Input::GetMouseButtonDown(kRight)) {
    angles.clickPos = Input::mousePosition();
    angles.startYaw = angles.yaw;
    angles.startPitch = angles.pitch;
  }
  if (Input::GetMouseButton(kRight)) {
    const Vector3 d = Input::mousePosition() - angles.clickPos;
    // The offset is measured from the press, not the last frame: 100 pixels right at 0.3 gives
    // startYaw + 30.
    angles.yaw = angles.startYaw + d.x * speeds.rotation;
    angles.pitch = std::min(angles.startPitch - d.y * speeds.rotation, kPitchMax);
    cam.set_rotation(Quaternion::Euler(angles.pitch, angles.yaw, 0));
  }
  if (Input::GetKeyUp(KeyCode::F1)) {
    // The kept angles must match the new rotation, or the next drag would jump back to the old
    // view.
    angles.yaw = 0;
    angles.pitch = 90;
    cam.set_rotation(Quaternion::Euler(90, 0, 0));
  }
}

}  // namespace editors
