#pragma once

namespace engine {
class Component;
}

// What the role pool needs of a scene role or pet: the role component itself, its
// re-initialisation, the step that runs when a role component is created (it makes the role's
// controllers), the clean-up step that also runs when the role is destroyed (it drops the role's
// pets and markers, releases its resources and loaded model, and clears `IsMainPlayer`), and
// whether it is the main player.
class PooledRole {
 public:
  virtual ~PooledRole() = default;
  virtual engine::Component& RoleComponent() = 0;
  virtual void ReInit() = 0;
  virtual void RoleCreate() = 0;
  virtual void RoleCleanUp() = 0;
  virtual bool IsMainPlayerRole() const = 0;
};
