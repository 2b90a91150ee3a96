#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/math/Vector2.h"

namespace engine {
class GameObject;
}
class RoleObject;

// The main player's on-screen movement stick: a base and a knob under one root on a UI panel.
// Late in every frame it reads the move record of the touch input model, shows itself while the
// stick is held, puts the base at the press point and the knob at the finger (at most
// `mMoveTexMaxDistance` from the base), turns the base toward the drag, tells the scripts when its
// icon shows or hides and reports a hold of more than 3 s once.
class Joystick : public engine::Behaviour {
  MM_OBJECT(Joystick, engine::Behaviour)
 public:
  // A hold longer than this (seconds, while shown) is a long press.
  static constexpr float kLongPressTime = 3;

  engine::Ref<engine::GameObject> mTop;
  engine::Ref<engine::GameObject> mBottom;
  engine::Ref<engine::GameObject> mRoot;
  float mMoveTexMaxDistance = 70;
  bool mVisable = false;
  bool mForceVisable = false;
  float mPressTime = 0;
  bool mTriggerPressEvent = false;
  engine::Ref<RoleObject> m_CurrentMainPlayer;

  // The current joystick of the run.
  static inline engine::PerEngine<engine::Ref<Joystick>> m_Instance;

  RoleObject* CurrentMainPlayer();
  void ShowMoveSprite(bool show);
  void ForceChangeSprite(bool show);
  void SetPosition(engine::Vector2 vec);
  void UpdatePos();

  // A screen point in pixels as UI units about the screen centre, for a root of design size
  // `rootSize` on a `screen` of pixels.
  static engine::Vector2 ToUI(engine::Vector2 p, engine::Vector2 screen, engine::Vector2 rootSize);

  void Awake() override;
  void LateUpdate() override;
};

void ReflectJoystick();
