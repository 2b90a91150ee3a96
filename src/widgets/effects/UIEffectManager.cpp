/*
 * Turns screen pixels into local positions under its own transform and puts effect objects there.
 * Awake takes the first screen measures and hooks SetCamera to the resize event, so Asp and height
 * follow the screen afterwards. SetScreenPosition multiplies by both, so it depends on SetCamera
 * having run with a camera on the object: while height is 0, objects land on the centre axis.
 */
#include "widgets/effects/UIEffectManager.h"

#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/Delegate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "toolkit/UIRegistry.h"

void UIEffectManager::Awake() {
  engine::Object::DontDestroyOnLoad(gameObject());
  Instance = this;
  SetCamera();
  toolkit::UIRegistry::Get().onScreenResize += engine::Delegate<void()>::Member(this, &UIEffectManager::SetCamera);
}

void UIEffectManager::SetCamera() {
  const float w = static_cast<float>(engine::Screen::width());
  const float h = static_cast<float>(engine::Screen::height());
  Asp = h > 0 ? w / h : 1;
  if (gameObject()->GetComponent<engine::Camera>()) height = h;
}

void UIEffectManager::SetScreenPosition(engine::GameObject* obj, engine::Vector2 p) {
  if (!obj) return;
  const int w = engine::Screen::width();
  const int h = engine::Screen::height();
  if (w <= 0 || h <= 0) return;
  // Moves the origin to the middle of the screen: at 1920 by 1080, (1440, 270) becomes (480, 270),
  // and with height 1080 x and y come out as 480 and 270 too.
  const engine::Vector2 v(p.x - static_cast<float>(w / 2), static_cast<float>(h / 2) - p.y);
  const float x = Asp * (height * (v.x / static_cast<float>(w)));
  const float y = height * (v.y / static_cast<float>(h));
  engine::Transform* t = obj->transform();
  t->SetParent(transform(), false);
  t->set_localPosition(engine::Vector3(x, y, 500));
  t->set_localScale(engine::Vector3(1, 1, 1));
  t->set_localRotation(engine::Quaternion::identity());
}

void ReflectUIEffectManager() {
  using T = UIEffectManager;
  engine::Reflect<T>()
      .StaticProp("Instance", [] { return T::Instance.get(); }, [](T* m) { T::Instance = m; })
      .Field("Asp", &T::Asp, engine::LuaRead | engine::LuaWrite)
      .Field("height", &T::height, engine::LuaRead | engine::LuaWrite)
      .Method("SetCamera", &T::SetCamera)
      .Method("SetScreenPosition", &T::SetScreenPosition);
}
