/*
 * Gives a game object an endless spin and bob through two looping toolkit tweens, each switched on
 * or off by its own flag in a single call. A tween that has been begun is kept in a member, so
 * that a later call with its flag off can disable it; if none was begun, that branch does nothing.
 */
#include "roles/CTweenMoveRotation.h"

#include "engine/core/GameObject.h"
#include "engine/math/AnimationCurve.h"
#include "toolkit/Tweens.h"

namespace {

// One bob: up to about 0.24 of the offset at 56 per cent of the cycle and back.
engine::AnimationCurve MoveCurve() {
  return engine::AnimationCurve({engine::Keyframe(0, 0, 0, 1), engine::Keyframe(0.2614f, 0.211f, 0.5f, 0.5f),
                                 engine::Keyframe(0.5644f, 0.241f, -0.5f, -0.5f),
                                 engine::Keyframe(0.7931f, 0.0506f, -0.6f, -0.6f), engine::Keyframe(1, 0, 1, 0)});
}

}  // namespace

void CTweenMoveRotation::SetMoveRotationData(bool bRotationState, bool bMoveState, float fRotationTime, float fMoveTime,
                                             float fMoveOffset) {
  m_bOpenRotation = bRotationState;
  m_bOpenMove = bMoveState;
  m_fRotationTime = fRotationTime;
  m_fMoveTime = fMoveTime;
  m_fMoveOffset = fMoveOffset;
  using Style = toolkit::UITween::Style;
  if (m_bOpenRotation) {
    toolkit::TweenRotation* spin = toolkit::UITween::Begin<toolkit::TweenRotation>(gameObject(), m_fRotationTime);
    const engine::Vector3 f = transform()->forward();
    spin->from = f;
    spin->to = engine::Vector3(f.x, 360, f.z);
    spin->style = Style::Loop;
    m_TweenRotation = spin;
  } else if (toolkit::TweenRotation* spin = m_TweenRotation.get()) {
    spin->set_enabled(false);
    spin->style = Style::Once;
  }
  if (m_bOpenMove) {
    toolkit::TweenPosition* bob = toolkit::UITween::Begin<toolkit::TweenPosition>(gameObject(), m_fMoveTime);
    const engine::Vector3 p = transform()->localPosition();
    bob->from = p;
    bob->to = p + engine::Vector3(0, m_fMoveOffset, 0);
    bob->style = Style::Loop;
    // The curve scales the way from `from` to `to`. With an offset of 1 and a cycle of 5 seconds,
    // the object is about 0.241 units up after 2.8 seconds and back at its start at 5, so the loop
    // restarts without a jump.
    bob->animationCurve = MoveCurve();
    m_TweenPosition = bob;
  } else if (toolkit::TweenPosition* bob = m_TweenPosition.get()) {
    bob->set_enabled(false);
    bob->style = Style::Once;
  }
}

