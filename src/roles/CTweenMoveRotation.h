#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace toolkit {
class TweenPosition;
class TweenRotation;
}  // namespace toolkit

// The idle motion of a model whose description asks for it: an endless spin about the vertical
// axis and an up-and-down bob, both the UI toolkit's looping tweens on the skeleton root.
class CTweenMoveRotation : public engine::Behaviour {
  MM_OBJECT(CTweenMoveRotation, engine::Behaviour)
 public:
  bool m_bOpenRotation = false;
  bool m_bOpenMove = false;
  float m_fMoveOffset = 1;
  float m_fRotationTime = 24;
  float m_fMoveTime = 5;
  engine::Ref<toolkit::TweenRotation> m_TweenRotation;
  engine::Ref<toolkit::TweenPosition> m_TweenPosition;

  // Stores the five values, then starts or stops the spin and the bob.
  void SetMoveRotationData(bool bRotationState, bool bMoveState, float fRotationTime, float fMoveTime, float fMoveOffset);
};
