#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}
namespace lua {
class Function;
}

// The aiming line of a drag from a UI button: once the dragged object is `disLimit` pixels from
// where the drag started, a 30-unit line on the ground runs from the start role along the drag,
// turned by the main camera, and the listed role nearest to it is reported to the scripts'
// "OnClickRoleObj" each time another one becomes the nearest ((0, 0) when none is). The scripts
// set the objects, the start role and the list. Late in each frame; main thread only.
class SegChecker : public engine::Behaviour {
  MM_OBJECT(SegChecker, engine::Behaviour)
 public:
  // The length of the aiming line on the ground.
  static constexpr float kLineLength = 30;

  uint32_t startUniqueId = 0;
  uint32_t lastChooseUniqueId = 0;
  engine::Ref<engine::GameObject> startEffect;
  engine::Ref<engine::GameObject> uiObj;
  engine::Ref<engine::GameObject> startUiObj;
  float disLimit = 10;
  std::shared_ptr<lua::Function> ClickRoleFunction;
  std::optional<std::vector<uint32_t>> checkerList;
  bool canCheck = false;

  void SetEffect(engine::GameObject* effect) { startEffect = effect; }
  void SetStarterUniqueId(uint32_t uniqueId) { startUniqueId = uniqueId; }
  void SetTargetList(std::optional<std::vector<uint32_t>> targetList) { checkerList = std::move(targetList); }

  void Start() override;
  void LateUpdate() override;

  // The roles reported, for the run summary.
  int32_t Reports = 0;

 private:
  void Report(int32_t tabId, uint32_t userId);
};

void ReflectSegChecker();
