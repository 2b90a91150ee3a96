/*
 * Turns a short tap into a click on a dungeon gear, and holds the slot through which other code
 * reaches or replaces that service. Step follows the first touch from frame to frame and hands a
 * valid tap to ClickAt, which casts the ray.
 */
#include "gameplay/GameplayPending.h"

#include "core/ConstDefine.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "gameplay/ProximityChecks.h"
#include "toolkit/UIEventCamera.h"

namespace {

struct Slots {
  engine::ServiceSlot<IGearClickRay> gearClicks;
};

Slots& Pending() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

IGearClickRay& GameplayPending::GearClicks() { return Pending().gearClicks.get(); }
void GameplayPending::SetGearClicks(IGearClickRay* s) { Pending().gearClicks.set(s); }

void IGearClickRay::Step() {
  const auto touches = engine::Input::touches();
  // With no touch left the press is forgotten, so a release whose start was not seen cannot count
  // as a tap.
  if (touches.empty()) {
    pressed_ = false;
    return;
  }
  const engine::Touch& first = touches[0];
  const float now = engine::Time::unscaledTime();
  switch (first.phase) {
    case engine::TouchPhase::Began:
      pressed_ = true;
      pressedAt_ = now;
      break;
    case engine::TouchPhase::Ended:
      // Unscaled time keeps the limit the same when the game is slowed or paused. Pressed at 10.0
      // and released at 10.25 is a click; released at 10.5 it is not.
      if (pressed_ && now - pressedAt_ <= kClickSeconds && !toolkit::UIEventCamera::RaycastAll(first.position))
        ClickAt(first.position);
      pressed_ = false;
      break;
    case engine::TouchPhase::Canceled: pressed_ = false; break;
    default: break;
  }
}

bool IGearClickRay::ClickAt(engine::Vector2 screen) {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return false;
  const engine::Ray ray = camera->ScreenPointToRay(engine::Vector3(screen.x, screen.y, 0));
  // GearObject puts itself on the Monster layer. Only the first hit counts, so a role standing in
  // front of a gear takes the tap and the result is false.
  const int mask = ConstDefine::LayerMask::Player | ConstDefine::LayerMask::Monster | ConstDefine::LayerMask::Npc;
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(ray, hit, kRayLength, mask)) return false;
  engine::Collider* collider = hit.collider();
  GearObject* gear = collider ? collider->gameObject()->GetComponent<GearObject>() : nullptr;
  if (!gear) return false;
  gear->Click();
  return true;
}
