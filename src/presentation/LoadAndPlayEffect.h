#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class GameObject;
}

// The UI root's one-shot effect player: shows one pooled effect under the UI root at a local
// position for a given time, one at a time (a panel's open flash).
class LoadAndPlayEffect : public engine::Behaviour {
  MM_OBJECT(LoadAndPlayEffect, engine::Behaviour)
 public:
  float visableEndTime = 0;
  engine::Ref<engine::GameObject> mEffectObj;
  std::string strPath;
  engine::Vector3 localPos{0, 0, 0};
  bool bIsPlaying = false;

  // Ignored while an effect plays.
  void Play(const std::string& path, float time, const engine::Vector3& pos);

  void Update() override;

 private:
  void OnEffect(int32_t play, engine::GameObject* instance);
  int32_t play_ = 0;  // which Play an arriving instance belongs to
};
