/*
 * Fades change only the alpha field, and LateUpdate copies it each frame to the widget and panel
 * found at the last enable. Overlapping fades therefore write the same field, and the last to run
 * in a frame shows.
 */
#include "widgets/tween/AnimatedAlpha.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"

void AnimatedAlpha::Apply() {
  if (toolkit::UIWidget* w = mWidget.get()) w->set_alpha(alpha);
  if (toolkit::UIPanel* p = mPanel.get()) p->set_alpha(alpha);
}

void AnimatedAlpha::OnEnable() {
  mWidget = gameObject()->GetComponent<toolkit::UIWidget>();
  mPanel = gameObject()->GetComponent<toolkit::UIPanel>();
  Apply();
}

void AnimatedAlpha::LateUpdate() { Apply(); }

void AnimatedAlpha::OnDisable() {
  if (abortFunc) abortFunc();
}

void AnimatedAlpha::panelFade(float time, float from, float to, Callback finish, Callback abort) {
  abortFunc = std::move(abort);
  StartCoroutine(Fade(time, from, to, std::move(finish)));
}

engine::Routine AnimatedAlpha::Fade(float time, float from, float to, Callback finish) {
  if (from != to) {
    const bool rising = to > from;
    float elapsed = 0, value = from;
    do {
      elapsed += engine::Time::deltaTime();
      // A fade of no time is over at once.
      const float fraction = time > 0 ? elapsed / time : 1.0f;
      // Clamping lands exactly on the target, which ends the loop. A fall from 1 to 0.2 over 2
      // seconds holds 0.5 after 1 second and is done after 1.6.
      value = rising ? engine::Mathf::Clamp(fraction, from, to) : engine::Mathf::Clamp(1 - fraction, to, from);
      alpha = value;
      co_await engine::NextFrame{};
    } while (value != to);
  } else {
    // Even with nothing to fade, finish comes a frame later and not inside panelFade.
    co_await engine::NextFrame{};
  }
  if (finish) finish();
}

void ReflectAnimatedAlpha() {
  engine::Reflect<AnimatedAlpha>()
      .Field("alpha", &AnimatedAlpha::alpha)
      .Method("panelFade", &AnimatedAlpha::panelFade);
}
