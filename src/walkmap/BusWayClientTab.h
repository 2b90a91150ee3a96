#pragma once

#include <cstdint>
#include <vector>

#include "core/TabBase.h"
#include "engine/math/Vector3.h"

// One client-flown vehicle route, a row of "Config/bus_way_client.txt": the map it belongs to,
// its way points and the loop section the running game may switch on. The loop switch is the
// only field that changes after loading, and it stays on the row, so every later use of the
// route sees it.
class BusWayClientTab : public TabBase {
  MM_SHARED_DERIVED(BusWayClientTab, TabBase)

 public:
  // "x;y;z|x;y;z|...": empty when the cell is empty; empty points are skipped, a point without
  // three numbers fails the row.
  std::vector<engine::Vector3> Points;
  int32_t TargetMapId = 0;
  int32_t m_iLoopStartIndex = 0;
  // Advancing to this index while looping goes back to the loop start instead.
  int32_t m_iLoopEndIndex = 0;
  bool m_bFlyLoop = false;

  int32_t LoopStartIndex() const { return m_iLoopStartIndex; }
  int32_t LoopEndIndex() const { return m_iLoopEndIndex; }
  bool FlyLoop() const { return m_bFlyLoop; }
  void set_FlyLoop(bool loop) { m_bFlyLoop = loop; }

  void LoadText() override;
};
