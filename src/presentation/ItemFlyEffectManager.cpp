/*
 * Staggers icons in time and moves them along one shared path. AddEffect only parks an icon and
 * assigns its start time; Update does the moving, scaling and removal. Start, end and final scale
 * belong to the manager, not to the single icon, and Record keeps totals alongside the queue.
 */
#include "presentation/ItemFlyEffectManager.h"

#include "core/LogManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "presentation/PresentationModule.h"
#include "ui/UITools.h"

using engine::Vector3;

namespace {

// Where a queued icon waits, out of sight.
const Vector3 kParked(-10000, -10000, -10000);

}  // namespace

void ItemFlyEffectManager::Awake() { Instance = this; }

void ItemFlyEffectManager::OnDestroy() {
  if (Instance.get() == this) Instance = nullptr;
}

void ItemFlyEffectManager::SetPosition(const Vector3& start, const Vector3& end, float scale) {
  startPos = start;
  endPos = end;
  endScale = scale;
}

void ItemFlyEffectManager::AddEffect(engine::GameObject* go, const std::string& path) {
  if (!go) {
    LogManager::LogError("ItemFlyEffectManager.AddEffect: no icon object for " + path);
    return;
  }
  iconPath = path;
  go->transform()->set_position(kParked);
  go->transform()->set_localScale(Vector3::one());
  const float now = engine::Time::time();
  // Icons added at 10.0, 10.0 and 10.1 start at 10.0, 10.3 and 10.6: lastAddTime may lie in the
  // future, which makes the difference negative and queues the next icon behind it.
  const float start = now - lastAddTime < kSpacing ? lastAddTime + kSpacing : now;
  lastAddTime = start;
  itemList.push_back({start, go, path});
  Flights& record = Record.value();
  ++record.added;
  if (record.starts.size() < Flights::kKeptStarts) record.starts.push_back(start);
}

void ItemFlyEffectManager::Update() {
  const float now = engine::Time::time();
  // Walking backwards lets the erase below shift only items already handled.
  for (std::size_t i = itemList.size(); i-- > 0;) {
    const float t = now - itemList[i].startTime;
    if (t < 0) continue;
    engine::GameObject* go = itemList[i].go.get();
    if (t < kFlightTime) {
      if (go) {
        // The flight lasts one second, so t is also the fraction covered. With endScale 0.5, the
        // scale at t = 0.5 is 0.75.
        go->transform()->set_position(Vector3::Lerp(startPos, endPos, t));
        const float s = 1 + (endScale - 1) * t;
        go->transform()->set_localScale(Vector3(s, s, s));
      }
      continue;
    }
    // Each icon gives back the count of its own path.
    const std::string path = std::move(itemList[i].path);
    itemList.erase(itemList.begin() + static_cast<std::ptrdiff_t>(i));
    if (UITools* tools = UITools::Current()) tools->DeleteResCount(path);
    // The icon may already be gone; its resource count is given back and its arrival recorded all
    // the same.
    if (go) engine::Object::DestroyImmediate(go);
    Flights& record = Record.value();
    ++record.arrived;
    record.lastArrival = now;
  }
}

void ReflectItemFlyEffectManager() {
  using M = ItemFlyEffectManager;
  engine::Reflect<M>()
      .StaticProp("Instance", [] { return M::Instance.get(); }, [](M* m) { M::Instance = m; })
      .Method("SetPosition", &M::SetPosition)
      .Method("AddEffect", &M::AddEffect);
}
