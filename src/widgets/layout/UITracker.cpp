/*
 * Moves an element to a projected world point each frame; trackedTrans wins over trackedPos while
 * it resolves, and without a main camera the last position stays.
 */
#include "widgets/layout/UITracker.h"

#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

void UITracker::Update() {
  if (!track) return;
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  const engine::Transform* followed = trackedTrans.get();
  const engine::Vector3 world = followed ? followed->position() + offset : trackedPos;
  const engine::Vector3 screen = camera->WorldToScreenPoint(world);
  // Screen pixels start at a corner, so half the screen is subtracted to count from the centre.
  // The halves are integer divisions: a 1001 pixel width gives 500, so pixel 700 becomes 200.
  transform()->set_localPosition(engine::Vector3(screen.x - static_cast<float>(engine::Screen::width() / 2),
                                                 screen.y - static_cast<float>(engine::Screen::height() / 2), 0));
}

void ReflectUITracker() {
  using engine::Reflect;
  using T = UITracker;
  Reflect<T>()
      .Field("trackedTrans", &T::trackedTrans, engine::Serialized)
      .Field("trackedPos", &T::trackedPos, engine::Serialized)
      .Field("offset", &T::offset, engine::Serialized)
      .Field("track", &T::track)
      .Method("SetTrackedTrans", &T::SetTrackedTrans)
      .Method("SetTrackedPos", &T::SetTrackedPos);
}
