#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"

// A ring (inner and outer radius, both inclusive) around the role whose scene object carries it:
// each frame while enabled and a main player exists it reports the main player walking in
// ("OnPlayerEnterRingChecker") and out ("OnPlayerLeaveRingChecker") with the role's unique id and
// the scripts' value. Disabling freezes the flag without a report; the next configuration clears
// it, so an entry is reported again.
class RingChecker : public engine::Behaviour {
  MM_OBJECT(RingChecker, engine::Behaviour)
 public:
  float radius1 = 0;  // inner
  float radius2 = 0;  // outer
  uint32_t userId = 0;
  int32_t param = 0;
  bool inArea = false;

  void Init(float inner, float outer, uint32_t roleUniqueId, int32_t scriptParam);
  // Whether the main player stands in the ring now (ground distance, heights ignored).
  bool InRingArea() const;
  void Update() override;
};

// A clickable marker of a role: reports the role's unique id ("OnClickGatherFlag").
class GatherFlag : public engine::Behaviour {
  MM_OBJECT(GatherFlag, engine::Behaviour)
 public:
  uint32_t UniqueId = 0;

  // Puts its object on the monster layer.
  void Awake() override;
  void Click();
};

// A dungeon gear of the map's change table: reports clicks with its id ("DuplicateData.ClickGear").
// Its box collider starts off; the scene manager turns it on exactly while the gear's state is 1,
// so the scene-click ray finds the gear only then.
class GearObject : public engine::Behaviour {
  MM_OBJECT(GearObject, engine::Behaviour)
 public:
  int32_t GearId = 0;

  // Puts its object on the monster layer and turns its box collider off.
  void Awake() override;
  void Click();
};
