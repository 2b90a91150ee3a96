#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/math/Vector3.h"

namespace engine {
class GameObject;
}

// Flies item icons that the scripts make from one position to another, one after the other 0.3 s
// apart, each for 1 s while it scales towards `endScale`, and destroys each on arrival, giving
// back the UI resource count of the path it came with. The UI manager adds it to the UI root.
class ItemFlyEffectManager : public engine::Behaviour {
  MM_OBJECT(ItemFlyEffectManager, engine::Behaviour)
 public:
  static constexpr float kSpacing = 0.3f;
  static constexpr float kFlightTime = 1;

  struct Item {
    float startTime = 0;
    engine::Ref<engine::GameObject> go;
    std::string path;  // the icon's own resource path
  };
  // The flights of this engine, for the run summary: icons added and arrived, the starts of the
  // first few icons and the last arrival (game time).
  struct Flights {
    static constexpr std::size_t kKeptStarts = 8;
    int32_t added = 0;
    int32_t arrived = 0;
    std::vector<float> starts;
    float lastArrival = 0;
  };

  static inline engine::PerEngine<engine::Ref<ItemFlyEffectManager>> Instance;
  static inline engine::PerEngine<Flights> Record;

  std::vector<Item> itemList;
  float lastAddTime = -3.4028235e38f;
  engine::Vector3 startPos{0, 0, 0};
  engine::Vector3 endPos{0, 0, 0};
  float endScale = 1;
  std::string iconPath;  // the path given with the last icon

  // Applies to the icons already flying too.
  void SetPosition(const engine::Vector3& start, const engine::Vector3& end, float scale);
  void AddEffect(engine::GameObject* go, const std::string& path);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
};
