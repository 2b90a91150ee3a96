/*
 * Fits a background sprite to its content on each Update. The content's bounds plus padding give a
 * top-left corner and a size, and each axis falls back to the minimum size on its own. Start must
 * have found the sprite first, since Update does nothing without one.
 */
#include "widgets/layout/UIContainerBack.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "toolkit/UIMath.h"
#include "toolkit/UISprite.h"

using engine::Vector3;

void UIContainerBack::Start() {
  scaleSprite = gameObject()->GetComponent<toolkit::UISprite>();
  // Update writes the top-left corner as the position, so the sprite has to grow right and down
  // from there.
  if (toolkit::UISprite* sprite = scaleSprite.get()) sprite->set_pivot(toolkit::UIWidget::Pivot::TopLeft);
}

void UIContainerBack::Update() {
  toolkit::UISprite* sprite = scaleSprite.get();
  engine::Transform* content = target.get();
  if (!sprite || !content) return;
  engine::Transform* spriteTrans = sprite->transform();
  const engine::Bounds b =
      toolkit::UIMath::CalculateRelativeWidgetBoundsWithoutsScrollView(content, content, spriteTrans, true, false);
  const Vector3 min = content->localPosition() + b.min();
  const Vector3 max = content->localPosition() + b.max();
  Vector3 pos(min.x - padding.x + offset.x, max.y + padding.y + offset.y, 0);
  const int w = static_cast<int>(b.size().x + 2 * padding.x);
  int width = w;
  // At or below the minimum, the axis is centred and its offset is dropped. Content from 10 to 50
  // with padding 1 and minimum 100 gives w = 42, then x = 30 - 50 = -20 and width 100.
  if (static_cast<float>(w) <= minSize.x) {
    pos.x = (min.x + max.x) / 2 - minSize.x / 2;
    width = static_cast<int>(minSize.x);
  }
  const int h = static_cast<int>(b.size().y + 2 * padding.y);
  int height = h;
  if (static_cast<float>(h) <= minSize.y) {
    pos.y = (min.y + max.y) / 2 + minSize.y / 2;
    height = static_cast<int>(minSize.y);
  }
  spriteTrans->set_localPosition(pos);
  sprite->set_width(width);
  sprite->set_height(height);
}

void ReflectUIContainerBack() {
  using engine::Reflect;
  using C = UIContainerBack;
  Reflect<C>()
      .Field("target", &C::target, engine::Serialized)
      .Field("scaleSprite", &C::scaleSprite, engine::Serialized)
      .Field("padding", &C::padding, engine::Serialized)
      .Field("offset", &C::offset, engine::Serialized)
      .Field("minSize", &C::minSize, engine::Serialized);
}
