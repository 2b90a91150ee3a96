/*
 * Decides whether a walking step is allowed by sampling the height and normal of the ground at and
 * around the target. Slopes are judged by the normal's dot product with up, and each check returns
 * as soon as its answer is settled. Neither moves the figure; that is left to the caller.
 */
#include "tools/editors/StepCheck.h"

namespace editors {
namespace {

constexpr float kBodyHeight = 1.8f;

float Up(engine::Vector3 normal) { return engine::Vector3::Dot(normal, engine::Vector3::up()); }

}  // namespace

bool PreMove(EditorGround& ground, engine::Vector3 figure, engine::Vector3 pos, engine::Vector3 dir) {
  float h = 0;
  engine::Vector3 normal = engine::Vector3::up();
  ground.HeightAndNormal(pos, h, normal);
  if (h > figure.y + kStepRise) return false;
  if (Up(normal) >= kFlatEnough) return true;
  // Steep ground is accepted as long as it does not lead upwards.
  if (h <= figure.y) return true;
  float h2 = 0;
  engine::Vector3 normal2 = engine::Vector3::up();
  // A steep rise passes only if the ground a full dir ahead is flat enough and low enough: from
  // height 5, flat ground at 6 passes, at 7 it does not.
  ground.HeightAndNormal(figure + dir, h2, normal2);
  if (Up(normal2) < kFlatEnough) return false;
  return h2 <= figure.y + kStepRise;
}

bool PreMoveMultiLayer(EditorGround& ground, engine::Vector3 origin, engine::Vector3 pos, engine::Vector3 dir,
                       float& height) {
  // A refused step hands back the height of pos.
  height = pos.y;
  if (ground.ForwardRayHits(origin + engine::Vector3::up() * 1.3f, dir, 0.5f)) return false;
  float h1 = 0, h2 = 0;
  engine::Vector3 s1 = engine::Vector3::up(), s2 = engine::Vector3::up();
  ground.HeightAndNormalMultiLayer(pos + dir * 0.5f, kBodyHeight, h1, s1);
  if (h1 > origin.y + kStepRise) return false;
  ground.HeightAndNormalMultiLayer(pos - dir * 0.7f, kBodyHeight, h2, s2);
  if (h1 > h2 + kStepRise) return false;
  // One flat sample out of the two is enough.
  if (Up(s1) < kFlatEnough && Up(s2) < kFlatEnough) return false;
  float h3 = 0;
  engine::Vector3 s3 = engine::Vector3::up();
  ground.HeightAndNormal(pos, h3, s3);
  if (h3 > origin.y + kStepRise) return false;
  height = h3;
  return true;
}

}  // namespace editors
