#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/core/Variant.h"
#include "engine/math/Quaternion.h"
#include "core/TabBase.h"
#include "roles/RoleObject.h"
#include "roles/RolesPorts.h"
#include "roles/SkillTab.h"

class BaseObjectTab;

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine

// Pending stand-ins of the role objects: services of subsystems not built yet. Each names what
// it waits for and goes when that lands, which then installs the real service; until then the
// stand-in behaves as described on it. Each engine holds one slot per stand-in; tests install
// fakes, null puts the stand-in back.

// A component a stand-in below adds to a role in place of the one it waits for: it keeps the
// calls the role made on it, in order, so a run or a test can see what the role asked for.
class PendingRolePart : public engine::Behaviour {
  MM_OBJECT(PendingRolePart, engine::Behaviour)
 public:
  std::string Kind;
  std::vector<std::string> Calls;
  void Record(std::string call) { Calls.push_back(std::move(call)); }
  int32_t Count(const std::string& call) const;
  // The position of the first call of that text, or -1.
  int32_t IndexOf(const std::string& call) const;
};

// Pending control (CBusMove): the vehicle mover `CBusMove`. The stand-in makes a mover that is
// never in operation mode.
class IRoleControl {
 public:
  virtual ~IRoleControl() = default;
  virtual std::shared_ptr<RoleBusMove> MakeBusMove(RoleObject& role);
};

// The vehicle mover of one role. The stand-in is never in operation mode and records what it is
// given.
class RoleBusMove {
  MM_SHARED(RoleBusMove)
 public:
  virtual ~RoleBusMove() = default;
  virtual bool IsOpenOperationMode() { return false; }
  virtual void AddMove(engine::Vector3 pos, int32_t type, double time) {
    (void)pos, (void)type, (void)time;
    ++Moves;
  }
  virtual void DealWithMoveSpeed(float speed, double time, int32_t type, float maxForward) {
    (void)speed, (void)time, (void)type, (void)maxForward;
    ++SpeedChanges;
  }
  // The mover's frame step (driving input and the replay of vehicle moves); the stand-in counts it.
  virtual void UpdateBusMove() { ++Frames; }
  // The main player's vehicle speed step, run by its controller each frame; the stand-in has no
  // vehicle speed.
  virtual void UpdateCurrentSpeed(engine::Component& mainPlayerController) { (void)mainPlayerController; }
  // Whether the main player's move step may go on this frame; false sets no step. With
  // `normalMove` false the vehicle has set `target` itself. The stand-in lets every step go on.
  virtual bool GetMovePosition(engine::Vector3 press, engine::Vector3 dir, engine::Vector3& target, bool& normalMove) {
    (void)press, (void)dir, (void)target, (void)normalMove;
    return true;
  }
  int32_t Moves = 0, SpeedChanges = 0;
  int64_t Frames = 0;
};

class RolesPending {
 public:
  static IRoleControl& Control();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetControl(IRoleControl* s);
};
