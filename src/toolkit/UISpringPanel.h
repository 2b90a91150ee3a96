#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class GameObject;
}

namespace toolkit {

class UIPanel;
class UIScrollView;

// Springs a clipping panel's object toward a local position, moving its clip offset the other
// way so that the content slides under a window that stays put. Runs on the UI's (unscaled)
// clock; lands on the target and disables itself once less than 0.01 is left.
class UISpringPanel : public engine::Behaviour {
  MM_OBJECT(UISpringPanel, engine::Behaviour)
 public:
  UISpringPanel() = default;

  engine::Vector3 target{0, 0, 0};
  float strength = 10;
  // Told once when the panel has landed on the target; each Begin clears it.
  engine::Delegate<void()> onFinished;

  // Starts (or retargets) the spring on a panel's object; null, with an error, for an object
  // without a panel or a strength or target springs cannot run at.
  static UISpringPanel* Begin(engine::GameObject* go, engine::Vector3 pos, float strength);

  void Awake() override;
  void Update() override;

 private:
  engine::Ref<UIPanel> panel_;
  engine::Ref<UIScrollView> view_;
};

}  // namespace toolkit
