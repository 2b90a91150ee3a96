#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/math/Vector2.h"
#include "engine/text/SlotDictionary.h"

class MoveForceTab;

// The move-force areas of the current map that push the main player: wind everywhere, black
// holes toward their centre, conveyor belts along their direction inside a rectangle. The server
// announces them by unique id through the scene manager; the main-player controller asks each
// frame which act at its position. Ground-plane points are world (x, z). Main thread only.
class MoveForceManager : public engine::Behaviour {
  MM_OBJECT(MoveForceManager, engine::Behaviour)
 public:
  using Vector2 = engine::Vector2;

  // One force area: its kind from the table, its centre and its direction on the ground plane.
  class MoveForceData {
   public:
    MoveForceData(std::shared_ptr<const MoveForceTab> tab, Vector2 center, Vector2 dir)
        : Tab(std::move(tab)), Center(center), Dir(dir) {}
    std::shared_ptr<const MoveForceTab> Tab;
    Vector2 Center;
    // The scene manager passes a unit vector; its length scales a wind's or a belt's push.
    Vector2 Dir;

    bool InRange(Vector2 pos) const;
    // The unscaled push at pos: toward a black hole's centre (zero at the centre), else Dir.
    Vector2 GetDir(Vector2 pos) const;
  };

  static inline engine::PerEngine<engine::Ref<MoveForceManager>> Instance;

  using ForceRef = std::shared_ptr<const MoveForceData>;
  using ForceList = std::vector<ForceRef>;

  engine::SlotDictionary<uint32_t, ForceRef> AllMoveForceData;

  // Nothing when the table has no row `id` or `uniId` is present already (the old force stays).
  void AddForce(int32_t id, uint32_t uniId, Vector2 center, Vector2 dir);
  void RemoveForce(uint32_t uniId);
  void RemoveAllForce();
  // The forces whose range holds pos, in enumeration order; null while there is no force at all.
  // The same list comes back from every call: hold it only until the next. A force removed
  // meanwhile stays readable in it until then.
  const ForceList* GetCurForceData(Vector2 pos);

  void Awake() override;
  void OnDestroy() override;

 private:
  ForceList tempList;
};
