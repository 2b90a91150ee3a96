#pragma once

#include <cstdint>
#include <string>

#include "animation/AnimationScriptBase.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {
class GameObject;
class LineRenderer;
class Transform;
}  // namespace engine

// A spider that hangs on a silk thread: it spits its thread when its state begins, then climbs up
// and lets itself down at random between pauses, at most `MaxHeight` above the ground under it,
// and slides back to the ground when the state ends, which removes the script. The thread is a
// two-point line from high above the ground point to the spider's chest. It moves the role only
// while the role is shown and fully loaded.
class AnimationScriptSpider : public AnimationScriptBase {
  MM_OBJECT(AnimationScriptSpider, AnimationScriptBase)
 public:
  static constexpr int32_t kScriptId = 1;
  enum class State : int32_t { Stand = 1, Up = 2, Down = 3, Begin = 4 };

  float UpSpeed = 1;
  float DownSpeed = 2;
  float MaxHeight = 8;
  engine::Vector2 UpLenght{1, 3};
  engine::Vector2 DownLength{1, 5};
  engine::Vector2 StandTime{3, 10};
  engine::Vector3 GroundPosition{0, 0, 0};
  engine::Vector3 StartPosition{0, 0, 0};
  engine::Vector3 EndPosition{0, 0, 0};
  float StateStartTime = 0;
  float StateEndTime = 0;
  State state = State::Stand;
  bool IsEnd = false;
  engine::Ref<engine::Transform> ChestBone;
  engine::Ref<engine::GameObject> LineGo;
  engine::Ref<engine::LineRenderer> Line;
  bool isLoad = false;
  bool isDestroy = false;
  std::string ResPath = "Prefab/Effect/tongyong/Effect_spider_tusi_linerender.prefab";

  void OnStart(bool create) override;
  void OnEnd() override;
  void OnDestroyRes() override;
  void Update() override;

  void BeginStand();
  void BeginTusi();
  void BeginUp();
  void BeginDown();
  void BeginEnd();

 private:
  // The role's height above `GroundPosition`.
  float Height() const;
  void OnThreadArrived(engine::GameObject* effect);
  // Moves the role along the current climb or descent; true once it has arrived.
  bool StepAlong(float now);
  void UpdateLine(float now);
  // Plays a climbing clip on the stand layer, looped, cross-faded.
  void PlayClimb(const char* clip);
};
