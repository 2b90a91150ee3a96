#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Variant.h"

namespace engine {
class GameObject;
}  // namespace engine
class BaseObjectTab;
class BubbleConent;

// Pending stand-ins of the head-up display: services of subsystems not built yet. Each names
// what it waits for and goes when that lands, which then installs the real service; until then
// the stand-in behaves as described on it. Each engine holds one slot per stand-in; tests install
// fakes, null puts the stand-in back.


// Pending presentation (staticRoleObject): the model of a cutscene actor or show role, with its
// role description, its mount while it rides, its body sizes and layer, and the child
// "HeadName" whose cutscene display (`BubbleConent`) shows its name and bubbles. The stand-in is
// a plain model component that the cutscene code or a test sets up.
class staticRoleObject : public engine::Behaviour {
  MM_OBJECT(staticRoleObject, engine::Behaviour)

 public:
  engine::Ref<BubbleConent> HeadNameObj;
  bool IsRideHorse = false;
  engine::Ref<staticRoleObject> Horse;
  std::shared_ptr<const BaseObjectTab> RoleTab;
  float RoleScale = 1;

  // Riding: the mount's description's (z of its body size), 1.5 without a mount or description;
  // else its own, 0.7 without a description.
  float BodyRadius() const;
  // The same with the y of the body size.
  float BodyHeight() const;
  int32_t GetLayer() const;
  // With a role description: the child "HeadName" of `object` (this model's own object when
  // null) at the description's head-name height on the player layer, with a cutscene display
  // created over this model.
  void CreateHeadNameAndBubble(engine::GameObject* object = nullptr);
  // The same child and display on the model's own layer, not yet created.
  void CreateShowBubble();
  void CreateHeadNameObj();

 private:
  engine::GameObject* MakeHeadNameChild(engine::GameObject* parent, int32_t layer);
};
