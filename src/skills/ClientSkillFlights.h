#pragma once

#include <functional>
#include <memory>

#include "engine/math/Vector3.h"

class ClientSkillTab;

// The flight of one weapon shot that the presentation follows: the main player's own shots are
// advanced by their weapon skill, other players' shots by their bullet effect.
class ClientSkillLogicBulletBase {
 public:
  ClientSkillLogicBulletBase(engine::Vector3 start, engine::Vector3 end, std::shared_ptr<const ClientSkillTab> tab)
      : StartPosition(start), EndPosition(end), Position(start), Tab(std::move(tab)) {}
  virtual ~ClientSkillLogicBulletBase() = default;

  engine::Vector3 StartPosition;
  engine::Vector3 EndPosition;
  engine::Vector3 Position;
  std::shared_ptr<const ClientSkillTab> Tab;
  // Set by the bullet effect that shows the flight; called when the flight ends.
  std::function<void()> OnEnd;

  // Calls `OnEnd` when set, once.
  void End() {
    if (!OnEnd) return;
    std::function<void()> end = std::move(OnEnd);
    OnEnd = nullptr;
    end();
  }
  // One frame of flight; true when it is over.
  virtual bool Update() { return false; }
};

// A straight flight along `FlyDirection` at the row's speed ("argu1"), over once it has flown
// farther than the row's range.
class ClientSkillLogicBullet : public ClientSkillLogicBulletBase {
 public:
  ClientSkillLogicBullet(engine::Vector3 start, engine::Vector3 dir, std::shared_ptr<const ClientSkillTab> tab);
  engine::Vector3 FlyDirection;
  float FlyDistance = 0;

  bool Update() override;
};

// A bomb falling from start to end in |end - start| / "argu1" seconds: the ground point moves
// linearly, the height with the square of the elapsed fraction.
class ClientSkillLogicGroundBomb : public ClientSkillLogicBulletBase {
 public:
  ClientSkillLogicGroundBomb(engine::Vector3 start, engine::Vector3 end, std::shared_ptr<const ClientSkillTab> tab);
  float StartTime = 0;
  float DropTime = 0;

  bool Update() override;
};
