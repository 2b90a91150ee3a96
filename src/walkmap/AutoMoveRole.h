#pragma once

#include <cstdint>
#include <optional>

#include "engine/math/Quaternion.h"

namespace engine {
class Component;
}

// What the main player's auto-move needs of a role: the main player it moves, and the targets it
// walks up to (a skill target, a dead body, a clicked NPC or object). The scene role implements
// it; the auto-move never sees the role's class, since the role module sits above this one.
class AutoMoveRole {
 public:
  // `CurBusState`: the role's state toward a vehicle seat.
  enum class SeatState : int32_t { None = 0, Jump = 1, Down = 2, Sit = 3 };
  // `ELandHorseFlyState`: a land-flying mount on the ground or in the sky.
  enum class LandFlyState : int32_t { TypeNone = 0, TypeGroundMove = 1, TypeSkyMove = 2 };

  virtual ~AutoMoveRole() = default;

  // The role's component; its transform is the role's.
  virtual engine::Component& RoleComponent() = 0;

  virtual bool IsDeadRole() const = 0;
  virtual bool IsMainPlayerRole() const = 0;
  virtual bool RidesHorse() const = 0;
  // `bFastSpeed`, cleared when automatic movement stops.
  virtual void SetFastSpeed(bool fast) = 0;
  virtual float MoveSpeed() const = 0;
  virtual float BodyRadius() const = 0;
  virtual float BodyHeight() const = 0;
  // The server unique id and the monster row's table id (0 without one).
  virtual uint32_t ServerId() const = 0;
  virtual int32_t TableId() const = 0;

  // Seats and multi-seat mounts.
  virtual SeatState CurrentSeatState() const = 0;
  // The role sits on a multi-seat mount as a passenger.
  virtual bool IsMountPassenger() const = 0;
  // The role's own multi-seat mount is in its jump state.
  virtual bool OwnMountJumping() const = 0;
  virtual LandFlyState LandFly() const = 0;
  virtual void SetLandFly(LandFlyState state) = 0;
  // Set when the role boarded its vehicle with the boarding animation.
  virtual bool BoardedWithAnimation() const = 0;
  // The vehicle the role sits in or boards, or null.
  virtual AutoMoveRole* Vehicle() = 0;
  // The seat row's jump-animation flag; none without a seat row.
  virtual std::optional<bool> SeatPlaysJumpAnimation() const = 0;
  virtual void set_TargetRotation(const engine::Quaternion& q) = 0;

  // Whether the skill table has a row for the skill (the role module reaches that table).
  virtual bool HasSkillRow(int32_t skill) = 0;
};
