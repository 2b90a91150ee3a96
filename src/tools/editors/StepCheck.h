#pragma once

#include "engine/math/Vector3.h"
#include "tools/editors/EditorGround.h"

// The walking figure's step checks in the obstacle editor: a step may rise at most 1.2 and the
// ground may slope at most 45 degrees (normal · up ≥ 0.707).
namespace editors {

constexpr float kStepRise = 1.2f;
constexpr float kFlatEnough = 0.707f;

// On single-layer ground: whether the figure standing at `figure` may step to `pos`, moving along
// `dir`.
bool PreMove(EditorGround& ground, engine::Vector3 figure, engine::Vector3 pos, engine::Vector3 dir);

// In a multi-layer zone, measured from the editor's own position `origin`: whether the step to
// `pos` along `dir` passes; `height` is the ground height the figure lands on.
bool PreMoveMultiLayer(EditorGround& ground, engine::Vector3 origin, engine::Vector3 pos, engine::Vector3 dir,
                       float& height);

}  // namespace editors
