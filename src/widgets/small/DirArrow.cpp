/*
 * Points an arrow at its target each late frame and decides whether its sprite is visible. Start
 * fetches the sprite and OnEnable reapplies `show` to it, while LateUpdate measures the screen
 * distance, sets the latch and turns the object.
 */
#include "widgets/small/DirArrow.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "toolkit/UISprite.h"
#include "ui/UITools.h"

void DirArrow::Start() {
  started_ = true;
  spriteCom = gameObject()->GetComponent<toolkit::UISprite>();
  if (toolkit::UISprite* s = spriteCom.get()) s->set_enabled(show);
}

void DirArrow::OnEnable() {
  // Before Start has run there is no sprite reference to apply `show` to.
  if (!started_) return;
  if (toolkit::UISprite* s = spriteCom.get()) s->set_enabled(show);
}

void DirArrow::LateUpdate() {
  const engine::GameObject* target = TargetObject.get();
  if (!target) return;
  const engine::Vector3 to = target->transform()->position();
  const engine::Vector3 from = transform()->position();
  engine::Vector3 s = UITools::GetScreenPosition(to) - UITools::GetScreenPosition(from);
  s.z = 0;
  toolkit::UISprite* sprite = spriteCom.get();
  if (!show) {
    if (sprite) sprite->set_enabled(false);
    // Squared lengths avoid a root: with disLimit 50, an offset of (30, 40) gives 2500 and sets
    // the latch. The sprite was disabled just above, so it appears on the next pass.
    if (s.sqrMagnitude() >= disLimit * disLimit) show = true;
  } else if (sprite) {
    sprite->set_enabled(true);
  }
  const engine::Vector3 d = to - from;
  // The angle comes from the world offset, not the screen one; without z the up axis turns within
  // the x/y plane.
  transform()->set_localRotation(engine::Quaternion::FromToRotation(engine::Vector3(0, 1, 0), engine::Vector3(d.x, d.y, 0)));
}

void ReflectDirArrow() {
  using T = DirArrow;
  engine::Reflect<T>()
      .Field("TargetObject", &T::TargetObject)
      .Field("disLimit", &T::disLimit)
      .Field("show", &T::show);
}
