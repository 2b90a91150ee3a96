#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UIWidget.h"

// Keeps the alpha of the widget and the panel on its object at `alpha`, and fades `alpha` over
// a time on request. A fade's value is the elapsed fraction of its time held inside its range
// (so a rise from 0.5 holds 0.5 until half the time has passed). Disabling calls the abort
// callback; deactivating the object ends its fades without their finish.
class AnimatedAlpha : public engine::Behaviour {
  MM_OBJECT(AnimatedAlpha, engine::Behaviour)
 public:
  using Callback = engine::Delegate<void()>;

  AnimatedAlpha() = default;

  float alpha = 1;
  engine::Ref<toolkit::UIWidget> mWidget;
  engine::Ref<toolkit::UIPanel> mPanel;
  // Called on every disable from the fade that stored it on (it stays stored).
  Callback abortFunc;

  // Starts a fade of `time` seconds from `from` to `to`, then `finish`; fades already running
  // go on.
  void panelFade(float time, float from, float to, Callback finish, Callback abort);

  void OnEnable() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  engine::Routine Fade(float time, float from, float to, Callback finish);
  void Apply();
};

void ReflectAnimatedAlpha();
